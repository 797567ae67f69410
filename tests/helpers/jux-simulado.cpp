// A stand-in for JUX during the tests. Usage: jux-simulado PARAMETER_FILE
// Environment: JUX_CHAVE the Blowfish key; JUX_SAIDA the exit code to end
// with (9 by default); JUX_PROTOCOLO=nao to leave no receipt on success;
// JUX_RELATORIO a file where it writes what it received.
// A parameter file it cannot read or whose CRC does not match the file to
// send ends it with code 70.
#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <cstdio>
#include <gcrypt.h>
#include <zlib.h>

namespace {

// Ends the process on the spot, so the helpers below can treat whatever passes their checks as
// valid and need no error result of their own.
[[noreturn]] void falhar(const QString &motivo)
{
    std::fprintf(stderr, "jux-simulado: %s\n", qPrintable(motivo));
    std::exit(70);
}

// Two letters make one byte, low half first: "BE" gives 1 and 4, hence 0x41. Any character outside
// A..P stops the program, a line break at the end of the file included, because the caller passes
// the content untrimmed.
QByteArray letrasParaBytes(const QByteArray &letras)
{
    if (letras.size() % 2 != 0)
        falhar(QStringLiteral("quantidade ímpar de letras"));
    QByteArray bytes;
    for (qsizetype i = 0; i < letras.size(); i += 2) {
        const int baixo = letras[i] - 'A';
        const int alto = letras[i + 1] - 'A';
        if (baixo < 0 || baixo > 15 || alto < 0 || alto > 15)
            falhar(QStringLiteral("letra fora de A..P"));
        bytes.append(static_cast<char>(baixo | (alto << 4)));
    }
    return bytes;
}

QByteArray decifrar(QByteArray dados, const QByteArray &chave)
{
    // Blowfish in ECB mode works on whole 8-byte blocks, so a cut or overlong text is caught
    // before the library sees it.
    if (dados.size() % 8 != 0)
        falhar(QStringLiteral("tamanho não é múltiplo de 8"));
    // libgcrypt requires this call before its other functions, as it initializes the library.
    gcry_check_version(nullptr);
    gcry_cipher_hd_t cifra;
    // The null input makes the decryption happen in place; dados is a by-value parameter, so the
    // caller's bytes stay as they were.
    if (gcry_cipher_open(&cifra, GCRY_CIPHER_BLOWFISH, GCRY_CIPHER_MODE_ECB, 0)
        || gcry_cipher_setkey(cifra, chave.constData(), static_cast<size_t>(chave.size()))
        || gcry_cipher_decrypt(cifra, dados.data(), static_cast<size_t>(dados.size()), nullptr, 0))
        falhar(QStringLiteral("Blowfish recusou a chave"));
    gcry_cipher_close(cifra);
    // Drops the zero bytes that fill the last block: a 9-byte text arrives as 16 bytes and loses 7
    // here.
    while (dados.endsWith('\0'))
        dados.chop(1);
    return dados;
}

QString crcDoArquivo(const QString &caminho)
{
    QFile arquivo(caminho);
    if (!arquivo.open(QIODevice::ReadOnly))
        falhar(QStringLiteral("arquivo a enviar inexistente: %1").arg(caminho));
    const QByteArray dados = arquivo.readAll();
    const uLong crc = crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef *>(dados.constData()),
                            static_cast<uInt>(dados.size()));
    // Always eight uppercase digits, since main compares it as text: a CRC of 0xAB12 becomes
    // "0000AB12", and that of an empty file "00000000".
    return QStringLiteral("%1").arg(crc, 8, 16, QLatin1Char('0')).toUpper();
}

// Replaces any earlier file of that name; a partial write counts as a failure too.
void gravar(const QString &caminho, const QByteArray &conteudo)
{
    QFile f(caminho);
    if (!f.open(QIODevice::WriteOnly) || f.write(conteudo) != conteudo.size())
        falhar(QStringLiteral("não foi possível gravar %1").arg(caminho));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (app.arguments().size() != 2)
        falhar(QStringLiteral("uso: jux-simulado ARQUIVO_PARAMETROS"));
    const QString parametros = app.arguments().at(1);
    QFile arquivo(parametros);
    if (!arquivo.open(QIODevice::ReadOnly))
        falhar(QStringLiteral("arquivo de parâmetros ilegível: %1").arg(parametros));

    const QByteArray linha = decifrar(letrasParaBytes(arquivo.readAll()), qgetenv("JUX_CHAVE"));
    // The line is Windows-1252; Latin-1 covers every character the tests send.
    const QStringList campos = QString::fromLatin1(linha).split(QLatin1Char('|'));
    // Empty fields count, so the line must hold exactly ten separators. Text decrypted with the
    // wrong key normally ends here.
    if (campos.size() != 11 || campos[0] != QLatin1String("1"))
        falhar(QStringLiteral("linha de parâmetros inválida: %1").arg(QString::fromLatin1(linha)));
    if (crcDoArquivo(campos[3]) != campos[8])
        falhar(QStringLiteral("CRC não confere"));

    const QString relatorio = qEnvironmentVariable("JUX_RELATORIO");
    if (!relatorio.isEmpty()) {
        // Qt keeps permissions as one hexadecimal digit each for owner, current user, group and
        // others, so base 16 reads like an octal mode: a file of mode 600 read by its owner gives
        // "6600".
        const QString modo = QString::number(static_cast<int>(QFileInfo(parametros).permissions() & 0x7777), 16);
        gravar(relatorio, (QStringLiteral("linha=") + QString::fromLatin1(linha) + QStringLiteral("\narquivo=") + parametros + QStringLiteral("\npasta=")
                           + QDir::currentPath() + QStringLiteral("\npermissoes=") + modo + QLatin1Char('\n'))
                              .toUtf8());
    }

    // A variable that is set but holds no number gives 0, not 9, and so no receipt either.
    const int saida = qEnvironmentVariableIsSet("JUX_SAIDA") ? qEnvironmentVariableIntValue("JUX_SAIDA") : 9;
    if (saida == 9 && qEnvironmentVariable("JUX_PROTOCOLO") != QLatin1String("nao")) {
        // The receipt goes beside the executable, whatever the working directory is.
        const QDir pasta(QCoreApplication::applicationDirPath());
        pasta.mkpath(QStringLiteral("Protocolos"));
        const QString recibo = QStringLiteral(
            "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n"
            "<protocolo>\n"
            "  <operadora>%1</operadora>\n"
            "  <tipo_Arquivo>DUX</tipo_Arquivo>\n"
            "  <arquivo>%2</arquivo>\n"
            "  <dataTransmissao>05/03/2006 14:07:09</dataTransmissao>\n"
            "  <protocoloTX>TX-<numero>000123</numero></protocoloTX>\n"
            "  <aplicativo>%3 %4</aplicativo>\n"
            "  <informacoesArquivo>linhas 5</informacoesArquivo>\n"
            "  <informacoesArquivo/>\n"
            "  <informacoesArquivo>bytes 120</informacoesArquivo>\n"
            "  <clienteTransmissao>JUX simulado</clienteTransmissao>\n"
            "</protocolo>\n")
                                   .arg(campos[1], QFileInfo(campos[3]).fileName(), campos[5], campos[6]);
        // Latin-1 bytes match the encoding the XML declares; the fifth field of the line names the
        // receipt.
        gravar(pasta.filePath(QStringLiteral("Protocolos/") + campos[4]), recibo.toLatin1());
    }
    return saida;
}
