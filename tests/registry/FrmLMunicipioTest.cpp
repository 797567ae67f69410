/*
 * Drives the municipality list window from opening to closing in a single test, which filters by
 * name, reverses the sort, prints through the generic report wizard and exports to a spreadsheet.
 * The expected codes come from a separate query on the table, so the window's data set is compared
 * with something it did not produce. The steps share one window and one filter: the PDF and the
 * spreadsheet are both checked against the filtered, reversed list, so changing the order of the
 * steps changes what the later ones see.
 */
#include "DataGrid.h"
#include "ModalDriver.h"
#include "RegistroFixture.h"
#include "RelatorioPdf.h"
#include "UFrameFiltro.h"
#include "UfrmLMunicipio.h"
#include "UfrmRelatorioGenerico.h"
#include "XlsxContents.h"
#include "report/PreparedReport.h"
#include "report/ReportPreview.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>
#include <QToolBar>

namespace {

class FrmLMunicipio : public RegistroFixture
{
protected:
    void TearDown() override
    {
        // Windows close and pending events run before the base teardown, so no window is still
        // handling events while the fixture beneath it is taken apart.
        QApplication::closeAllWindows();
        QApplication::processEvents();
        RegistroFixture::TearDown();
    }

    // The municipalities whose name holds the text in any letter case, and
    // their codes in descending order, read straight from the table.
    QStringList codigosCom(const QString &trecho)
    {
        QSqlQuery consulta(conexao->ADOConnection.database());
        EXPECT_TRUE(consulta.exec(QStringLiteral("SELECT codigomunicipio, nomemunicipio FROM MUNICIPIOSIBGE")));
        QList<int> codigos;
        // Both sides go through toUpper here and not in the SQL, since Qt also folds accented
        // letters: "são" matches "São Paulo" as "SÃO".
        while (consulta.next())
            if (consulta.value(1).toString().toUpper().contains(trecho.toUpper()))
                codigos << consulta.value(0).toInt();
        // The codes are sorted as numbers and only then turned into text, so the order does not
        // depend on comparing digits as characters.
        std::sort(codigos.begin(), codigos.end(), std::greater<>());
        QStringList textos;
        for (int codigo : codigos)
            textos << QString::number(codigo);
        return textos;
    }

    void clicarTitulo(TfrmLMunicipio &janela, int coluna)
    {
        QHeaderView *titulos = janela.RxDBGridLista->horizontalHeader();
        // The click goes to the viewport, the widget of a header that receives the mouse. It lands
        // 5 pixels inside the left edge of the section, at half the header's height.
        QTest::mouseClick(titulos->viewport(), Qt::LeftButton, {},
                          QPoint(titulos->sectionViewportPosition(coluna) + 5, titulos->height() / 2));
    }
};

// Reads the rows by position through bookmarks, in the order the data set presents them, without
// any navigation call on the window's current record.
QStringList codigosDaLista(const ClientDataSet &cds)
{
    QStringList codigos;
    const int campo = cds.fieldByName(QStringLiteral("codigomunicipio")).index();
    for (int i = 0; i < cds.recordCount(); ++i)
        codigos << cds.displayTextAt(cds.bookmarkAt(i), campo);
    return codigos;
}

} // namespace

TEST_F(FrmLMunicipio, BrowsesTheDeliveredMunicipalitiesFiltersSortsPrintsAndExports)
{
    // The guarded pointer turns null when the window is deleted, which the last check relies on.
    // Nothing here deletes the window by hand.
    QPointer<TfrmLMunicipio> janela = new TfrmLMunicipio;
    janela->show();
    EXPECT_EQ(janela->windowTitle(), QStringLiteral("Consulta de Municípios"));
    EXPECT_EQ(janela->objectName(), QStringLiteral("frmLMunicipio"));
    ClientDataSet &cds = janela->cdsLista;
    ASSERT_EQ(cds.recordCount(), 5571);
    EXPECT_EQ(janela->lblQuantidade->text(), QStringLiteral("5571 registros"));
    EXPECT_EQ(cds.indexName(), QStringLiteral("Idxcodigomunicipio"));
    EXPECT_EQ(cds.fieldByName(QStringLiteral("codigomunicipio")).asInteger(), 1100015);
    EXPECT_EQ(janela->FrameFiltro1->CampoAtual(), QStringLiteral("codigomunicipio"));
    EXPECT_EQ(janela->RxDBGridLista->columnWidth(0), 79);
    EXPECT_EQ(janela->RxDBGridLista->columnWidth(2), 343);

    // Browsing only: no record tool bar or actions, and Enter does nothing.
    EXPECT_FALSE(janela->findChild<QToolBar *>(QStringLiteral("ToolBarRegistro"))->isVisible());
    for (QAction *acao : {janela->actNovo, janela->actConsultar, janela->actAlterar, janela->actExcluir})
        EXPECT_FALSE(acao->isVisible());
    QTest::keyClick(janela->RxDBGridLista, Qt::Key_Return);
    EXPECT_TRUE(TestPresenter::global().messages().isEmpty());
    EXPECT_TRUE(TestPresenter::global().errorBoxes().isEmpty());

    // "são" anywhere in the name, letter case ignored.
    janela->FrameFiltro1->SelecionarCampo(QStringLiteral("nomemunicipio"));
    janela->FrameFiltro1->EdtString->setText(QStringLiteral("são"));
    janela->FrameFiltro1->ChcBxQualquerParte->setChecked(true);
    janela->actFiltroExec->trigger();
    // The typed "são" reaches the statement in upper case with its accent, and the "any part" box
    // puts a % on both sides of it.
    EXPECT_TRUE(cds.commandText().endsWith(QStringLiteral("\n  MUNICIPIOSIBGE WHERE UCASE(nomemunicipio) LIKE '%SÃO%'")))
        << cds.commandText().toStdString();
    const QStringList esperados = codigosCom(QStringLiteral("são"));
    // A large minimum keeps the comparisons below from passing on two empty lists, and makes
    // first() and last() valid.
    ASSERT_GT(esperados.size(), 100);
    EXPECT_EQ(cds.recordCount(), esperados.size());
    EXPECT_EQ(janela->lblQuantidade->text(), QStringLiteral("%1 registros").arg(esperados.size()));

    // The filter keeps the chosen order; one more click on "Código" turns it.
    clicarTitulo(*janela, 0);
    // The index name is the same as before the click, so it cannot show the direction; the
    // descending list of codes does.
    EXPECT_EQ(cds.indexName(), QStringLiteral("Idxcodigomunicipio"));
    EXPECT_EQ(codigosDaLista(cds), esperados);

    const QString pdf = dir.file(QStringLiteral("municipios.pdf"));
    std::shared_ptr<PreparedReport> previa;
    // Takes the place of the preview: the preparation function runs first, then the report is kept
    // for the check below and printed to the PDF.
    ReportPreview::setHandler([&](std::shared_ptr<PreparedReport> relatorio, std::function<void()> preparar) {
        preparar();
        previa = relatorio;
        imprimirEmPdf(*relatorio, pdf);
    });
    // The wizard's answers are registered before the action is triggered, because a modal window
    // holds the trigger call until it closes.
    whenModal<TfrmRelatorioGenerico>([](TfrmRelatorioGenerico *assistente) {
        assistente->actPageNext->trigger();
        assistente->actConcluir->trigger();
        assistente->actCancelar->trigger();
    });
    janela->actRelatorioGenerico->trigger();
    // The handler refers to local variables of this test, so it is removed before them, and before
    // an ASSERT that could leave the function early.
    ReportPreview::setHandler(nullptr);
    ASSERT_TRUE(previa);
    const QString texto = textoDoPdf(pdf);
    for (const QString &trecho : {QStringLiteral("ZIV - Zivalta"), QStringLiteral("Consulta de Municípios"),
                                  QStringLiteral("Código"), QStringLiteral("Nome"),
                                  QStringLiteral("%1 registro(s)").arg(esperados.size())})
        EXPECT_TRUE(texto.contains(trecho)) << trecho.toStdString();
    // Descending order in print: the highest code must appear in the text before the lowest.
    EXPECT_LT(texto.indexOf(esperados.first()), texto.indexOf(esperados.last()));
    EXPECT_EQ(cds.recordCount(), esperados.size());

    janela->actExportarExcel->trigger();
    ASSERT_EQ(TestPresenter::global().openedDocuments().size(), 1);
    const XlsxContents planilha(TestPresenter::global().openedDocuments().first());
    EXPECT_EQ(planilha.sheetName(), QStringLiteral("Consulta de Municípios"));
    EXPECT_EQ(planilha.cell(QStringLiteral("A1"))->value, QStringLiteral("ZIV - Zivalta"));
    EXPECT_EQ(planilha.cell(QStringLiteral("A3"))->value, QStringLiteral("Consulta de Municípios"));
    EXPECT_EQ(planilha.cell(QStringLiteral("A5"))->value, QStringLiteral("Código"));
    EXPECT_EQ(planilha.cell(QStringLiteral("B5"))->value, QStringLiteral("UF"));
    EXPECT_EQ(planilha.cell(QStringLiteral("C5"))->value, QStringLiteral("Nome"));
    // Headings are in row 5 and data starts in row 6, so n records end in row 5 + n: 120 records
    // would fill rows 6 to 125 and leave 126 empty. Type "n" marks a numeric cell, not text.
    const auto primeiro = planilha.cell(QStringLiteral("A6"));
    ASSERT_TRUE(primeiro);
    EXPECT_EQ(primeiro->type, QStringLiteral("n"));
    EXPECT_EQ(primeiro->value, esperados.first());
    EXPECT_EQ(planilha.cell(QStringLiteral("A%1").arg(5 + esperados.size()))->value, esperados.last());
    EXPECT_FALSE(planilha.cell(QStringLiteral("A%1").arg(6 + esperados.size())));
    EXPECT_TRUE(TestPresenter::global().errorBoxes().isEmpty());

    janela->close();
    // A deferred deletion is not carried out by ordinary event processing inside a test body, so
    // it is sent explicitly before the pointer is checked.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(janela.isNull());
}
