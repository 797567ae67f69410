/*
 * Downloads the list of released versions, looks this program up in it and tells the user when a
 * newer one is out. Execute drives the steps: Baixar saves the list to a local file, xmlBemFormado
 * and Ler check and read it, and the findings land in the members from which the notice is built.
 * Execute returns false when the list could not be fetched or read, and true otherwise, even when
 * the program is out of date.
 */
#include "ZivVerificaVersaoSis.h"

#include "UfrmZivAvisoVersao.h"
#include "data/ClientDataSet.h"
#include "data/DataPacketReader.h"
#include "interaction/MyMessageDlg.h"
#include "settings/InstallationSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QXmlStreamReader>

namespace {

bool xmlBemFormado(const QString &arquivo)
{
    QFile entrada(arquivo);
    if (!entrada.open(QIODevice::ReadOnly))
        return false;
    QXmlStreamReader xml(&entrada);
    while (!xml.atEnd())
        xml.readNext();
    return !xml.hasError();
}

// A version read for comparison: its dotted numbers, without leading zeros,
// and whatever follows them.
struct VersaoLida
{
    QStringList numeros;
    QString sufixo;
};

bool algarismo(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Splits "01.10.3b" into the numbers 1, 10 and 3 and the suffix "b". A dot is consumed only when a
// digit follows, so "2.5." gives 2 and 5 with "." as the suffix.
VersaoLida lerVersao(const QString &texto)
{
    const QString versao = texto.trimmed();
    VersaoLida lida;
    qsizetype i = 0;
    while (i < versao.size() && algarismo(versao[i])) {
        const qsizetype inicio = i;
        while (i < versao.size() && algarismo(versao[i]))
            ++i;
        QString numero = versao.mid(inicio, i - inicio);
        // Stops at one character, so "000" becomes "0" and not an empty text.
        while (numero.size() > 1 && numero.startsWith(QLatin1Char('0')))
            numero.remove(0, 1);
        lida.numeros << numero;
        if (i + 1 < versao.size() && versao[i] == QLatin1Char('.') && algarismo(versao[i + 1]))
            ++i;
        else
            break;
    }
    lida.sufixo = versao.mid(i);
    return lida;
}

// Numbers of any length, without leading zeros.
int compararNumeros(const QString &um, const QString &outro)
{
    // Without leading zeros the longer number is the larger, so 10 beats 9 with no conversion that
    // could overflow. At equal length the order of the digits as text is the numeric order.
    if (um.size() != outro.size())
        return um.size() < outro.size() ? -1 : 1;
    return um.compare(outro);
}

QString valor(const ClientDataSet &pacote, const char *campo)
{
    const Field *f = pacote.findField(QLatin1String(campo));
    return f ? f->asString() : QString();
}

} // namespace

TZivVerificaVersaoSis::TZivVerificaVersaoSis() : ArquivoXmlWeb(InstallationSettings::enderecoVersao())
{
    // The call is queued, so the program ends only when control is back in the event loop, after
    // Execute has returned.
    EncerrarPrograma = [] { QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection); };
}

bool TZivVerificaVersaoSis::Baixar(const QString &arquivo) const
{
    QByteArray documento;
    {
        const BusyCursor ampulheta;
        QNetworkAccessManager rede;
        QNetworkReply *resposta = rede.get(QNetworkRequest(QUrl(ArquivoXmlWeb)));
        bool grandeDemais = false;
        const auto recusarSeGrande = [&](qint64 tamanho) {
            // The flag is set before abort(), which can emit signals at once, and keeps the reply
            // from being aborted twice.
            if (tamanho > TamanhoMaximoDocumento && !grandeDemais) {
                grandeDemais = true;
                resposta->abort();
            }
        };
        QObject::connect(resposta, &QNetworkReply::metaDataChanged, resposta, [&] {
            // A missing length reads as 0 and passes here; the count of bytes received then
            // enforces the limit.
            recusarSeGrande(resposta->header(QNetworkRequest::ContentLengthHeader).toLongLong());
        });
        // Never more than one byte past the limit is kept.
        const auto lerDisponivel = [&] {
            documento += resposta->read(TamanhoMaximoDocumento + 1 - documento.size());
            recusarSeGrande(documento.size() + resposta->bytesAvailable());
        };
        QObject::connect(resposta, &QNetworkReply::readyRead, resposta, lerDisponivel);
        // One deadline for the whole transfer: arriving data does not restart it. When it runs
        // out, abort() finishes the reply with an error.
        QTimer prazo;
        prazo.setSingleShot(true);
        QObject::connect(&prazo, &QTimer::timeout, resposta, &QNetworkReply::abort);
        QEventLoop espera;
        QObject::connect(resposta, &QNetworkReply::finished, &espera, &QEventLoop::quit);
        prazo.start(TempoLimiteMs);
        // A reply already finished would not emit finished() again, and the loop would wait for
        // ever.
        if (!resposta->isFinished())
            espera.exec();
        // Collects what is still buffered. This can itself exceed the limit, hence the second test
        // of grandeDemais below.
        if (resposta->error() == QNetworkReply::NoError && !grandeDemais)
            lerDisponivel();
        if (resposta->error() != QNetworkReply::NoError || grandeDemais)
            return false;
    }
    QFile saida(arquivo);
    // A short write or a failed flush, as on a full disk, counts as a failed download.
    return saida.open(QIODevice::WriteOnly | QIODevice::Truncate) && saida.write(documento) == documento.size()
           && saida.flush();
}

bool TZivVerificaVersaoSis::Ler(const QString &arquivo, bool *listado)
{
    ClientDataSet pacote;
    try {
        DataPacketReader::loadFromFile(pacote, arquivo);
    } catch (const std::exception &) {
        MyMessageDlg(QStringLiteral("Não foi possível verificar a versão do sistema: o arquivo de versões recebido da "
                                    "ZIV não está no formato esperado."),
                     MsgDlgType::Custom, MsgDlgBtn::Ok);
        return false;
    }
    *listado = false;
    // The first entry for this program decides. If there is none, the result is still true, with
    // *listado false and the members as Execute set them.
    for (pacote.first(); !pacote.eof(); pacote.next()) {
        if (valor(pacote, "Sistema").compare(SistemaSigla, Qt::CaseInsensitive) != 0)
            continue;
        *listado = true;
        m_versao = valor(pacote, "Versao");
        m_atualizada = CompararVersoes(SistemaVersao, m_versao) >= 0;
        m_permiteAntiga = valor(pacote, "PermiteExecVersaoAntiga") == QLatin1String("S");
        m_link = valor(pacote, "LinkDownload");
        return true;
    }
    return true;
}

// Gives a negative, zero or positive result. Missing parts count as 0, so "1.2" equals "1.2.0",
// and "1.10" is newer than "1.9".
int TZivVerificaVersaoSis::CompararVersoes(const QString &versao, const QString &outra)
{
    const VersaoLida uma = lerVersao(versao);
    const VersaoLida outraLida = lerVersao(outra);
    const qsizetype partes = std::max(uma.numeros.size(), outraLida.numeros.size());
    for (qsizetype i = 0; i < partes; ++i) {
        const int diferenca = compararNumeros(uma.numeros.value(i, QStringLiteral("0")),
                                              outraLida.numeros.value(i, QStringLiteral("0")));
        if (diferenca != 0)
            return diferenca;
    }
    // With equal numbers, the version without a suffix is the newer: "1.2" comes after "1.2b".
    if (uma.sufixo.isEmpty() != outraLida.sufixo.isEmpty())
        return uma.sufixo.isEmpty() ? 1 : -1;
    return uma.sufixo.compare(outraLida.sufixo);
}

bool TZivVerificaVersaoSis::Execute()
{
    // Starting as up to date and permitted means that a failed check neither warns the user nor
    // ends the program.
    m_atualizada = true;
    m_permiteAntiga = true;
    m_versao.clear();
    m_link.clear();

    const QString arquivo = QDir::current().filePath(NomeArquivoLocal);
    if (!Baixar(arquivo)) {
        QFile::remove(arquivo);
        return false;
    }
    bool listado = false;
    if (!xmlBemFormado(arquivo) || !Ler(arquivo, &listado)) {
        QFile::remove(arquivo);
        return false;
    }
    if (!listado)
        return true;
    QFile::remove(arquivo);

    if (!m_atualizada) {
        TfrmZivAvisoVersao aviso(SistemaSigla, m_versao, m_link, m_permiteAntiga);
        // Blocks until the user closes the notice, so the request to end the program comes only
        // after it has been shown.
        aviso.exec();
        if (!m_permiteAntiga && EncerrarPrograma)
            EncerrarPrograma();
    }
    return true;
}
