#include "BancoTeste.h"
#include "ModalDriver.h"
#include "QtPrinters.h"
#include "RelatorioPdf.h"
#include "TempDir.h"
#include "TestPresenter.h"
#include "UfrmRelatorioGenerico.h"
#include "data/DataSetProvider.h"
#include "db/Connection.h"
#include "report/PreparedReport.h"
#include "report/ReportPreview.h"

#include <QAction>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// Runs a program and returns its standard output as UTF-8 text. Failing to start, taking over 60
// seconds or a nonzero exit code marks the test as failed, but the function still returns whatever
// was written. Callers therefore have to cope with empty or partial text.
QString saida(const QString &programa, const QStringList &argumentos)
{
    QProcess processo;
    processo.start(programa, argumentos);
    if (!processo.waitForFinished(60000) || processo.exitCode() != 0)
        ADD_FAILURE() << programa.toStdString() << " failed: " << processo.readAllStandardError().toStdString();
    return QString::fromUtf8(processo.readAllStandardOutput());
}

} // namespace

TEST(RelatorioMunicipios, TheDeliveredMunicipalitiesPreviewAndPrintInLandscape)
{
    TestPresenter::global().reset();
    TempDir pasta;
    const BancoTeste banco(pasta);
    Connection conexao(QStringLiteral("municipios_relatorio"));
    banco.configurar(conexao);
    conexao.open();
    DataSetProvider dspLista(conexao);
    dspLista.setSql(QStringList{QStringLiteral("SELECT"), QStringLiteral("  codigomunicipio, uf, nomemunicipio"),
                                QStringLiteral("FROM"), QStringLiteral("  MUNICIPIOSIBGE")});
    ClientDataSet cdsLista(QStringLiteral("cdsLista"));
    cdsLista.addField({.name = QStringLiteral("codigomunicipio"), .type = FieldType::Integer,
                       .displayLabel = QStringLiteral("Código")});
    cdsLista.addField({.name = QStringLiteral("uf"), .type = FieldType::String, .size = 2,
                       .displayLabel = QStringLiteral("UF")});
    cdsLista.addField({.name = QStringLiteral("nomemunicipio"), .type = FieldType::String, .size = 40,
                       .displayLabel = QStringLiteral("Nome")});
    cdsLista.setProvider(&dspLista);
    cdsLista.open();
    cdsLista.setIndexFieldNames(QStringLiteral("codigomunicipio"));
    ASSERT_EQ(cdsLista.recordCount(), 5571);
    ASSERT_TRUE(cdsLista.locate(QStringLiteral("codigomunicipio"), 3550308));

    const QString pdf = pasta.file(QStringLiteral("municipios.pdf"));
    std::shared_ptr<PreparedReport> previa;
    ReportPreview::setHandler([&](std::shared_ptr<PreparedReport> relatorio, std::function<void()> preparar) {
        preparar();
        previa = relatorio;
        imprimirEmPdf(*relatorio, pdf);
    });
    whenModal<TfrmRelatorioGenerico>([](TfrmRelatorioGenerico *janela) {
        janela->actPageNext->trigger();
        janela->spbPaisagem->click();
        janela->actConcluir->trigger();
        janela->actCancelar->trigger();
    });
    AbrirRelatorioGenerico(nullptr, &cdsLista, QStringLiteral("ZIV - Zivalta"), QStringLiteral("DUNO - Dunoval"),
                           QStringLiteral("Consulta de Municípios"));
    ReportPreview::setHandler(nullptr);

    EXPECT_TRUE(TestPresenter::global().messages().isEmpty());
    EXPECT_TRUE(TestPresenter::global().errorBoxes().isEmpty());
    ASSERT_TRUE(previa);
    EXPECT_TRUE(previa->isComplete());
    EXPECT_EQ(previa->orientation, QPageLayout::Landscape);
    EXPECT_EQ(cdsLista.fieldByName(QStringLiteral("codigomunicipio")).asInteger(), 3550308);

    const QString info = saida(QStringLiteral("pdfinfo"), {pdf});
    const QRegularExpressionMatch tamanho =
        QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+) pts")).match(info);
    ASSERT_TRUE(tamanho.hasMatch()) << info.toStdString();
    EXPECT_GT(tamanho.captured(1).toDouble(), tamanho.captured(2).toDouble());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("Pages:\\s+%1\n").arg(previa->pageCount())).match(info).hasMatch())
        << info.toStdString();

    const QString texto = textoDoPdf(pdf);
    const QStringList paginas = texto.split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    ASSERT_EQ(paginas.size(), previa->pageCount());
    for (const QString &cabecalho : {QStringLiteral("ZIV - Zivalta"), QStringLiteral("Consulta de Municípios"),
                                     QStringLiteral("Página: 1"), QStringLiteral("Data/Hora: "),
                                     QStringLiteral("Código"), QStringLiteral("UF"), QStringLiteral("Nome"),
                                     QStringLiteral("DUNO - Dunoval")})
        EXPECT_TRUE(paginas.first().contains(cabecalho)) << cabecalho.toStdString();
    EXPECT_TRUE(paginas.last().contains(QStringLiteral("Página: %1").arg(previa->pageCount())));
    EXPECT_TRUE(paginas.last().contains(QStringLiteral("5.571 registro(s)")));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("1100015\\s+RO\\s+Alta Floresta D'Oeste")).match(texto).hasMatch());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("3550308\\s+SP\\s+São Paulo")).match(texto).hasMatch());
    EXPECT_EQ(texto.count(QRegularExpression(QStringLiteral("^\\s*\\d{7}\\s+[A-Z]{2}\\s+\\S"),
                                             QRegularExpression::MultilineOption)),
              5571);
}
