/*
 * Reads and writes gzip files through zlib in 64 KiB blocks, so memory use does not grow with the
 * file. Compactar and Expandir move each block from an ArquivoSistema through zlib into a
 * GravacaoSegura. Compactar creates and confirms its output itself, while Expandir only writes to
 * the one it is given and leaves confirming to the caller. LerCabecalho parses the header by hand
 * from the first block, without zlib. It throws when reading fails, whereas the other two return
 * false and fill erro.
 */
#include "ArquivoGzip.h"

#include "ArquivoSistema.h"
#include "DeliveryError.h"
#include "GravacaoSegura.h"
#include "text/FailureText.h"
#include "text/Windows1252.h"

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <zlib.h>

namespace {

constexpr qint64 TamanhoBloco = 64 * 1024;
constexpr int NivelCompressao = 6;
// Adding 16 to the window bits (15 + 16 = 31) makes zlib write and expect the gzip wrapper instead
// of its own.
constexpr int JanelaGzip = MAX_WBITS + 16;
constexpr unsigned char SistemaUnix = 3;

// Bits of the fourth header byte. Reservados covers the top three, which must be zero.
enum : unsigned char { FHCRC = 0x02, FEXTRA = 0x04, FNAME = 0x08, FCOMMENT = 0x10, Reservados = 0xE0 };

// Returns false so that a caller can set the message and fail in one statement; erro may be null.
bool falhar(QString *erro, const QString &mensagem)
{
    if (erro)
        *erro = mensagem;
    return false;
}

// Reads the next block; false when the read failed.
bool lerBloco(ArquivoSistema &entrada, QByteArray &bloco, QString *erro)
{
    // At the end of the file the block comes back empty with true, and both loops below rely on
    // that to tell the end from a failure.
    bloco.resize(TamanhoBloco);
    const qint64 lidos = entrada.Ler(bloco.data(), TamanhoBloco, erro);
    if (lidos < 0)
        return false;
    bloco.resize(lidos);
    return true;
}

bool compactar(ArquivoSistema &entrada, GravacaoSegura &saida, const QByteArray &nome, qint64 momento, QString *erro)
{
    z_stream fluxo{};
    if (deflateInit2(&fluxo, NivelCompressao, Z_DEFLATED, JanelaGzip, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return falhar(erro, QStringLiteral("Não foi possível iniciar a compressão."));

    gz_header cabecalho{};
    // zlib keeps this pointer and reads the name, up to its zero byte, while deflate writes the
    // header, so nome and cabecalho must outlive the loop.
    cabecalho.name = reinterpret_cast<Bytef *>(const_cast<char *>(nome.constData()));
    cabecalho.time = static_cast<uLong>(momento);
    cabecalho.os = SistemaUnix;
    deflateSetHeader(&fluxo, &cabecalho);

    unsigned char saidaBloco[TamanhoBloco];
    QByteArray bloco;
    bool ok = true;
    int fim = Z_NO_FLUSH;
    do {
        ok = lerBloco(entrada, bloco, erro);
        if (!ok)
            break;
        // The end shows only as an empty read, so the last pass gives deflate no input and
        // Z_FINISH, which drains what it holds and writes the trailer. An empty source goes
        // straight to that pass and still gives a valid gzip file.
        fim = bloco.isEmpty() ? Z_FINISH : Z_NO_FLUSH;
        fluxo.next_in = reinterpret_cast<Bytef *>(bloco.data());
        fluxo.avail_in = static_cast<uInt>(bloco.size());
        do {
            // A completely filled buffer means zlib may hold more, so the pass repeats before new
            // input replaces the old. If 1000 bytes stay free, 64536 are written and the next
            // block is read.
            fluxo.next_out = saidaBloco;
            fluxo.avail_out = sizeof saidaBloco;
            deflate(&fluxo, fim);
            ok = saida.Gravar(reinterpret_cast<const char *>(saidaBloco), qint64(sizeof saidaBloco - fluxo.avail_out), erro);
        } while (ok && fluxo.avail_out == 0);
    } while (ok && fim != Z_FINISH);
    deflateEnd(&fluxo);
    return ok;
}

QString expansaoExcessiva(const QString &nome, qint64 limite)
{
    return QStringLiteral("O arquivo \"%1\" se expande em mais de %2 MB, mais do que cabe no disco ou do que uma "
                          "cópia de segurança ocupa. A base de dados atual foi mantida.")
        .arg(nome)
        .arg(limite / (1024 * 1024));
}

bool expandir(ArquivoSistema &entrada, const QString &nomeEntrada, qint64 tamanho, GravacaoSegura &saida,
              const std::function<void(int)> &progresso, qint64 limite, QString *erro)
{
    z_stream fluxo{};
    if (inflateInit2(&fluxo, JanelaGzip) != Z_OK)
        return falhar(erro, QStringLiteral("Não foi possível iniciar a expansão."));

    qint64 lidos = 0;
    qint64 gravados = 0;
    int percentual = 0;
    if (progresso)
        progresso(0);

    unsigned char saidaBloco[TamanhoBloco];
    QByteArray bloco;
    int estado = Z_OK;
    bool ok = true;
    // Ends at the first member's end, so bytes after it are ignored. Input that runs out earlier
    // means a truncated file.
    while (ok && estado != Z_STREAM_END) {
        ok = lerBloco(entrada, bloco, erro);
        if (!ok)
            break;
        if (bloco.isEmpty()) {
            ok = falhar(erro, QStringLiteral("O arquivo \"%1\" está incompleto.").arg(nomeEntrada));
            break;
        }
        lidos += bloco.size();
        fluxo.next_in = reinterpret_cast<Bytef *>(bloco.data());
        fluxo.avail_in = static_cast<uInt>(bloco.size());
        do {
            fluxo.next_out = saidaBloco;
            fluxo.avail_out = sizeof saidaBloco;
            estado = inflate(&fluxo, Z_NO_FLUSH);
            // Z_BUF_ERROR is no damage: it comes when the previous pass used up the input while
            // exactly filling the buffer, leaving nothing to do until the next block is read.
            if (estado != Z_OK && estado != Z_STREAM_END && estado != Z_BUF_ERROR) {
                ok = falhar(erro, FailureText::withDetail(QStringLiteral("O arquivo \"%1\" está danificado.").arg(nomeEntrada),
                                             QString::fromUtf8(fluxo.msg ? fluxo.msg : "")));
                break;
            }
            const qint64 expandidos = qint64(sizeof saidaBloco - fluxo.avail_out);
            gravados += expandidos;
            // Checked before writing, so the output does not receive the block that passes the
            // limit.
            if (gravados > limite) {
                ok = falhar(erro, expansaoExcessiva(nomeEntrada, limite));
                break;
            }
            ok = saida.Gravar(reinterpret_cast<const char *>(saidaBloco), expandidos, erro);
        } while (ok && estado != Z_STREAM_END && fluxo.avail_out == 0);

        // Based on compressed bytes. For a 200000-byte file the first block gives 65536 * 100 /
        // 200000 = 32 and the second 65, so the loop reports 1 to 32, then 33 to 65. A size of
        // zero would divide by zero and counts as 100.
        const int atual = tamanho > 0 ? static_cast<int>(lidos * 100 / tamanho) : 100;
        while (progresso && percentual < atual)
            progresso(++percentual);
    }
    inflateEnd(&fluxo);
    return ok;
}

} // namespace

namespace ArquivoGzip {

std::optional<Cabecalho> LerCabecalho(const QString &arquivo)
{
    ArquivoSistema entrada;
    QString erro;
    QByteArray dados;
    if (!entrada.Abrir(arquivo, ArquivoSistema::Modo::Leitura, &erro) || !lerBloco(entrada, dados, &erro))
        throw DeliveryError(erro);

    // The fixed part has 10 bytes; testing the size first keeps the indexing below within the
    // data.
    if (dados.size() < 10 || static_cast<unsigned char>(dados[0]) != 0x1F
        || static_cast<unsigned char>(dados[1]) != 0x8B || dados[2] != Z_DEFLATED)
        return std::nullopt;
    const auto flags = static_cast<unsigned char>(dados[3]);
    if (flags & Reservados)
        return std::nullopt;

    // The optional fields have a fixed order: extra, name, comment, checksum. Each step must move
    // posicao past its field, or the next one is read from the wrong place.
    qsizetype posicao = 10;
    if (flags & FEXTRA) {
        if (posicao + 2 > dados.size())
            return std::nullopt;
        // The length is little-endian: bytes 05 01 give 5 + 256 = 261, and posicao moves from 10
        // to 273.
        const int tamanhoExtra = static_cast<unsigned char>(dados[posicao]) | (static_cast<unsigned char>(dados[posicao + 1]) << 8);
        posicao += 2 + tamanhoExtra;
        if (posicao > dados.size())
            return std::nullopt;
    }
    // A text field ended by a zero byte; nothing when it runs past the end.
    const auto lerTexto = [&]() -> std::optional<QString> {
        const qsizetype fim = dados.indexOf('\0', posicao);
        if (fim < 0)
            return std::nullopt;
        const QString texto = Windows1252::decode(dados.mid(posicao, fim - posicao));
        posicao = fim + 1;
        return texto;
    };
    Cabecalho cabecalho;
    if (flags & FNAME) {
        const std::optional<QString> nome = lerTexto();
        if (!nome)
            return std::nullopt;
        cabecalho.temNome = true;
        cabecalho.nome = *nome;
    }
    // The comment's text is dropped; reading it checks that it ends and moves posicao past it.
    if ((flags & FCOMMENT) && !lerTexto())
        return std::nullopt;
    if ((flags & FHCRC) && posicao + 2 > dados.size())
        return std::nullopt;
    return cabecalho;
}

bool Compactar(const QString &origem, const QString &nome, const QString &destino, QString *erro)
{
    ArquivoSistema entrada;
    if (!entrada.Abrir(origem, ArquivoSistema::Modo::Leitura, erro))
        return false;
    GravacaoSegura saida(destino);
    // Each step runs only if the one before succeeded, so a failed compression is not confirmed.
    // The header also carries the source's modification time.
    return saida.Criar(erro)
           && compactar(entrada, saida, Windows1252::encode(nome), QFileInfo(origem).lastModified().toSecsSinceEpoch(),
                        erro)
           && saida.Confirmar(erro);
}

bool Expandir(const QString &origem, GravacaoSegura &saida, const std::function<void(int)> &progresso, qint64 limite,
              QString *erro)
{
    // The size the trailer declares (modulo 4 GiB) refuses most files that
    // are too big before anything is written; the count while expanding
    // refuses the others.
    QFile arquivo(origem);
    if (arquivo.open(QIODevice::ReadOnly) && arquivo.size() >= 4 && arquivo.seek(arquivo.size() - 4)) {
        const QByteArray fim = arquivo.read(4);
        // Little-endian, so 00 00 10 00 is 1048576 bytes. Content of 5 GiB declares 1 GiB, passes
        // a 2 GiB limit here and is stopped by the count in expandir.
        const quint32 declarado = quint32(quint8(fim[0])) | quint32(quint8(fim[1])) << 8 | quint32(quint8(fim[2])) << 16
                                  | quint32(quint8(fim[3])) << 24;
        if (fim.size() == 4 && qint64(declarado) > limite)
            return falhar(erro, expansaoExcessiva(origem, limite));
    }
    arquivo.close();
    ArquivoSistema entrada;
    if (!entrada.Abrir(origem, ArquivoSistema::Modo::Leitura, erro))
        return false;
    return expandir(entrada, origem, QFileInfo(origem).size(), saida, progresso, limite, erro);
}

}
