#include "ZivVerificaVersaoSis.h"

#include "DeliveryError.h"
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

QString valor(const ClientDataSet &pacote, const char *campo)
{
    const Field *f = pacote.findField(QLatin1String(campo));
    return f ? f->asString() : QString();
}

} // namespace

TZivVerificaVersaoSis::TZivVerificaVersaoSis() : ArquivoXmlWeb(InstallationSettings::enderecoVersao())
{
    EncerrarPrograma = [] { QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection); };
}

bool TZivVerificaVersaoSis::Baixar(const QString &arquivo) const
{
    QByteArray documento;
    {
        const BusyCursor ampulheta;
        QNetworkAccessManager rede;
        QNetworkRequest pedido{QUrl(ArquivoXmlWeb)};
        pedido.setTransferTimeout(TempoLimiteMs);
        QNetworkReply *resposta = rede.get(pedido);
        QEventLoop espera;
        QObject::connect(resposta, &QNetworkReply::finished, &espera, &QEventLoop::quit);
        if (!resposta->isFinished())
            espera.exec();
        const bool ok = resposta->error() == QNetworkReply::NoError;
        if (ok)
            documento = resposta->readAll();
        resposta->deleteLater();
        if (!ok)
            return false;
    }
    QFile saida(arquivo);
    return saida.open(QIODevice::WriteOnly | QIODevice::Truncate) && saida.write(documento) == documento.size()
           && saida.flush();
}

bool TZivVerificaVersaoSis::Ler(const QString &arquivo, bool *listado)
{
    ClientDataSet pacote;
    try {
        DataPacketReader::loadFromFile(pacote, arquivo);
    } catch (const std::exception &erro) {
        MyMessageDlg(errorMessage(erro), MsgDlgType::Custom, MsgDlgBtn::Ok);
        return false;
    }
    *listado = false;
    for (pacote.first(); !pacote.eof(); pacote.next()) {
        if (valor(pacote, "Sistema").compare(SistemaSigla, Qt::CaseInsensitive) != 0)
            continue;
        *listado = true;
        m_versao = valor(pacote, "Versao");
        m_atualizada = SistemaVersao >= m_versao;
        m_permiteAntiga = valor(pacote, "PermiteExecVersaoAntiga") == QLatin1String("S");
        m_link = valor(pacote, "LinkDownload");
        return true;
    }
    return true;
}

bool TZivVerificaVersaoSis::Execute()
{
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
        aviso.exec();
        if (!m_permiteAntiga && EncerrarPrograma)
            EncerrarPrograma();
    }
    return true;
}
