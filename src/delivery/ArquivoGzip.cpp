#include "ArquivoGzip.h"

#include "DeliveryError.h"
#include "text/Windows1252.h"

#include <QFile>
#include <QFileInfo>
#include <zlib.h>

namespace {

constexpr qint64 TamanhoBloco = 64 * 1024;
constexpr int NivelCompressao = 6;
constexpr int JanelaGzip = MAX_WBITS + 16;
constexpr unsigned char SistemaUnix = 3;

enum : unsigned char { FHCRC = 0x02, FEXTRA = 0x04, FNAME = 0x08, FCOMMENT = 0x10, Reservados = 0xE0 };

bool falhar(QString *erro, const QString &mensagem)
{
    if (erro)
        *erro = mensagem;
    return false;
}

QString erroLeitura(const QFile &arquivo)
{
    return QStringLiteral("Não foi possível ler o arquivo %1: %2").arg(arquivo.fileName(), arquivo.errorString());
}

QString erroGravacao(const QFile &arquivo)
{
    return QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(arquivo.fileName(), arquivo.errorString());
}

// Writes what zlib produced; false when the disk refuses it.
bool gravarSaida(QFile &saida, const unsigned char *dados, qint64 tamanho)
{
    return saida.write(reinterpret_cast<const char *>(dados), tamanho) == tamanho;
}

bool compactar(QFile &entrada, QFile &saida, const QByteArray &nome, QString *erro)
{
    z_stream fluxo{};
    if (deflateInit2(&fluxo, NivelCompressao, Z_DEFLATED, JanelaGzip, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return falhar(erro, QStringLiteral("Não foi possível iniciar a compressão."));

    gz_header cabecalho{};
    cabecalho.name = reinterpret_cast<Bytef *>(const_cast<char *>(nome.constData()));
    cabecalho.time = static_cast<uLong>(QFileInfo(entrada).lastModified().toSecsSinceEpoch());
    cabecalho.os = SistemaUnix;
    deflateSetHeader(&fluxo, &cabecalho);

    unsigned char saidaBloco[TamanhoBloco];
    bool ok = true;
    int fim = Z_NO_FLUSH;
    do {
        const QByteArray bloco = entrada.read(TamanhoBloco);
        if (entrada.error() != QFileDevice::NoError) {
            ok = falhar(erro, erroLeitura(entrada));
            break;
        }
        fim = entrada.atEnd() ? Z_FINISH : Z_NO_FLUSH;
        fluxo.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(bloco.constData()));
        fluxo.avail_in = static_cast<uInt>(bloco.size());
        do {
            fluxo.next_out = saidaBloco;
            fluxo.avail_out = sizeof saidaBloco;
            deflate(&fluxo, fim);
            ok = gravarSaida(saida, saidaBloco, qint64(sizeof saidaBloco - fluxo.avail_out));
        } while (ok && fluxo.avail_out == 0);
        if (!ok)
            falhar(erro, erroGravacao(saida));
    } while (ok && fim != Z_FINISH);
    deflateEnd(&fluxo);
    return ok;
}

bool expandir(QFile &entrada, QFile &saida, const std::function<void(int)> &progresso, QString *erro)
{
    z_stream fluxo{};
    if (inflateInit2(&fluxo, JanelaGzip) != Z_OK)
        return falhar(erro, QStringLiteral("Não foi possível iniciar a expansão."));

    const qint64 tamanho = entrada.size();
    qint64 lidos = 0;
    int percentual = 0;
    if (progresso)
        progresso(0);

    unsigned char saidaBloco[TamanhoBloco];
    int estado = Z_OK;
    bool ok = true;
    while (ok && estado != Z_STREAM_END) {
        const QByteArray bloco = entrada.read(TamanhoBloco);
        if (entrada.error() != QFileDevice::NoError) {
            ok = falhar(erro, erroLeitura(entrada));
            break;
        }
        if (bloco.isEmpty()) {
            ok = falhar(erro, QStringLiteral("O arquivo %1 está incompleto.").arg(entrada.fileName()));
            break;
        }
        lidos += bloco.size();
        fluxo.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(bloco.constData()));
        fluxo.avail_in = static_cast<uInt>(bloco.size());
        do {
            fluxo.next_out = saidaBloco;
            fluxo.avail_out = sizeof saidaBloco;
            estado = inflate(&fluxo, Z_NO_FLUSH);
            if (estado != Z_OK && estado != Z_STREAM_END && estado != Z_BUF_ERROR) {
                ok = falhar(erro, QStringLiteral("O arquivo %1 está danificado: %2")
                                      .arg(entrada.fileName(), QString::fromUtf8(fluxo.msg ? fluxo.msg : "")));
                break;
            }
            if (!gravarSaida(saida, saidaBloco, qint64(sizeof saidaBloco - fluxo.avail_out)))
                ok = falhar(erro, erroGravacao(saida));
        } while (ok && estado != Z_STREAM_END && fluxo.avail_out == 0);

        const int atual = tamanho > 0 ? static_cast<int>(lidos * 100 / tamanho) : 100;
        while (progresso && percentual < atual)
            progresso(++percentual);
    }
    inflateEnd(&fluxo);
    return ok;
}

} // namespace

namespace ArquivoGzip {

Cabecalho LerCabecalho(const QString &arquivo)
{
    QFile entrada(arquivo);
    if (!entrada.open(QIODevice::ReadOnly))
        throw DeliveryError(erroLeitura(entrada));
    const QByteArray dados = entrada.read(TamanhoBloco);
    const auto invalido = [] { return DeliveryError(QStringLiteral("O arquivo não está no formato gzip.")); };

    if (dados.size() < 10 || static_cast<unsigned char>(dados[0]) != 0x1F
        || static_cast<unsigned char>(dados[1]) != 0x8B || dados[2] != Z_DEFLATED)
        throw invalido();
    const auto flags = static_cast<unsigned char>(dados[3]);
    if (flags & Reservados)
        throw invalido();

    qsizetype posicao = 10;
    if (flags & FEXTRA) {
        if (posicao + 2 > dados.size())
            throw invalido();
        const int tamanhoExtra = static_cast<unsigned char>(dados[posicao]) | (static_cast<unsigned char>(dados[posicao + 1]) << 8);
        posicao += 2 + tamanhoExtra;
        if (posicao > dados.size())
            throw invalido();
    }
    const auto lerTexto = [&]() {
        const qsizetype fim = dados.indexOf('\0', posicao);
        if (fim < 0)
            throw invalido();
        const QString texto = Windows1252::decode(dados.mid(posicao, fim - posicao));
        posicao = fim + 1;
        return texto;
    };
    Cabecalho cabecalho;
    if (flags & FNAME) {
        cabecalho.temNome = true;
        cabecalho.nome = lerTexto();
    }
    if (flags & FCOMMENT)
        lerTexto();
    if ((flags & FHCRC) && posicao + 2 > dados.size())
        throw invalido();
    return cabecalho;
}

namespace {

// Opens both files, runs the transformation, and removes the output when
// anything failed, so no half-written file is left behind.
bool transformar(const QString &origem, const QString &destino, QString *erro,
                 const std::function<bool(QFile &entrada, QFile &saida)> &transformacao)
{
    QFile entrada(origem);
    if (!entrada.open(QIODevice::ReadOnly))
        return falhar(erro, QStringLiteral("Não foi possível abrir o arquivo %1: %2").arg(origem, entrada.errorString()));
    QFile saida(destino);
    if (!saida.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return falhar(erro, QStringLiteral("Não foi possível criar o arquivo %1: %2").arg(destino, saida.errorString()));

    bool ok = transformacao(entrada, saida);
    if (ok && !saida.flush())
        ok = falhar(erro, erroGravacao(saida));
    saida.close();
    if (!ok)
        QFile::remove(destino);
    return ok;
}

} // namespace

bool Compactar(const QString &origem, const QString &destino, QString *erro)
{
    const QByteArray nome = Windows1252::encode(QFileInfo(origem).fileName());
    return transformar(origem, destino, erro,
                       [&](QFile &entrada, QFile &saida) { return compactar(entrada, saida, nome, erro); });
}

bool Expandir(const QString &origem, const QString &destino, const std::function<void(int)> &progresso,
              QString *erro)
{
    return transformar(origem, destino, erro,
                       [&](QFile &entrada, QFile &saida) { return expandir(entrada, saida, progresso, erro); });
}

}
