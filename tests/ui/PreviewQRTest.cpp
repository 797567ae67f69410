/*
 * Exercises the report preview window, from paging and zoom to saving, exporting and printing, on
 * small prepared reports whose pages carry numbered marker text. The markers let a test tell from
 * an output file which pages came out and in what order. Answers to input and file dialogs are
 * queued in the global TestPresenter before the button is clicked, while real modal windows are
 * handled by timers started before the call that blocks. Tests that count dialogs or messages
 * depend on the presenter having been reset, which the fixture does around each test.
 */
#include "ImpressaoRelatorio.h"
#include "QtPrinters.h"
#include "RelatorioPdf.h"
#include "ReportSamples.h"
#include "TempDir.h"
#include "TestPresenter.h"
#include "UfrmPreviewQR.h"
#include "report/ReportError.h"
#include "text/Windows1252.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPrintDialog>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// A prepared page with a marker text and, when asked, a black box to find
// on the screen.
PreparedPage paginaCom(const QString &marca, bool caixa = false)
{
    PreparedPage pagina;
    PageItem texto;
    texto.rect = QRectF(10, 10, 150, 8);
    // The total is not known while pages are still being added, so the text holds a placeholder
    // for it; page 2 of a two-page report comes out ending in "2 de 2".
    texto.text = marca + QStringLiteral(" de {pages}");
    texto.pageNumbers = true;
    pagina.items.push_back(texto);
    if (caixa) {
        PageItem preto;
        preto.kind = PageItem::Kind::Box;
        // In millimetres: 20 to 80 across and 30 to 70 down, so the centre, which one test samples
        // on the screen, is at 50, 50.
        preto.rect = QRectF(20, 30, 60, 40);
        preto.fill = Qt::black;
        pagina.items.push_back(preto);
    }
    return pagina;
}

std::shared_ptr<PreparedReport> relatorioDe(int paginas)
{
    auto relatorio = std::make_shared<PreparedReport>();
    relatorio->title = QStringLiteral("Relatório de teste");
    for (int p = 1; p <= paginas; ++p)
        relatorio->addPage(paginaCom(QStringLiteral("Conteúdo da página %1").arg(p)));
    // finish() is what makes the report complete; the save, export and print buttons stay disabled
    // until then.
    relatorio->finish();
    return relatorio;
}

QToolButton *botao(QWidget &janela, const char *nome)
{
    auto *b = janela.findChild<QToolButton *>(QLatin1String(nome));
    // ADD_FAILURE rather than an ASSERT, which cannot be used in a function that returns a value.
    if (!b)
        ADD_FAILURE() << "no button " << nome;
    return b;
}

QString status(QWidget &janela, const char *painel)
{
    return janela.findChild<QLabel *>(QLatin1String(painel))->text();
}

QStringList marcasDoPdf(const QString &arquivo)
{
    static const QRegularExpression marca(QStringLiteral("Conteúdo da página (\\d+)"));
    QStringList marcas;
    // A page without the marker adds an empty entry, so the list has one entry per PDF page and an
    // unexpected page cannot go unnoticed.
    for (const QString &pagina : paginasDoPdf(arquivo, false))
        marcas << marca.match(pagina).captured(1);
    return marcas;
}

QString textoDoArquivo(const QString &arquivo)
{
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly))
        ADD_FAILURE() << "cannot read " << arquivo.toStdString();
    // The exported files are expected in Windows-1252; decoded otherwise, the accented letters
    // would not match the expected text.
    return Windows1252::decode(f.readAll());
}

// Points the user's documents folder at a folder of the test, which exists
// or not, for as long as it lives.
class PastaDocumentos
{
public:
    PastaDocumentos(const TempDir &dir, bool existe)
        : m_anterior(qgetenv("XDG_CONFIG_HOME")), caminho(dir.file(QStringLiteral("Documentos")))
    {
        // Qt looks up the documents folder in user-dirs.dirs under XDG_CONFIG_HOME, so pointing
        // that variable at the test folder redirects it for the whole process. Dialogs that should
        // see the change have to be opened while this object lives.
        dir.write(QStringLiteral("user-dirs.dirs"),
                  QStringLiteral("XDG_DOCUMENTS_DIR=\"%1\"\n").arg(caminho).toUtf8());
        if (existe)
            QDir().mkpath(caminho);
        qputenv("XDG_CONFIG_HOME", dir.path().toUtf8());
    }
    ~PastaDocumentos()
    {
        // A null array means the variable was not set at all. Writing it back as empty would leave
        // a different state, so it is removed instead.
        if (m_anterior.isNull())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", m_anterior);
    }

private:
    // Value found on construction, kept for the destructor to put back.
    QByteArray m_anterior;

public:
    const QString caminho;
};

TfrmPreviewQR *previewAberto()
{
    // A closed preview that is not yet deleted is still among the top-level widgets, so hidden
    // ones are passed over. With none visible the result is null.
    for (QWidget *janela : QApplication::topLevelWidgets())
        if (auto *preview = qobject_cast<TfrmPreviewQR *>(janela); preview && preview->isVisible())
            return preview;
    return nullptr;
}

// Runs `acao` on the preview once it is up with its report complete, as a
// user would; closes it if that does not happen in time.
void quandoCompleto(std::function<void(TfrmPreviewQR *)> acao)
{
    // Polls from the event loop, so it must be started before the call that opens the modal
    // preview. 500 tries at 10 ms give about 5 seconds.
    auto *relogio = new QTimer;
    // Held by shared_ptr because the lambda is not mutable and could not decrement a counter
    // captured by value.
    auto tentativas = std::make_shared<int>(500);
    QObject::connect(relogio, &QTimer::timeout, [relogio, tentativas, acao = std::move(acao)] {
        TfrmPreviewQR *preview = previewAberto();
        const bool pronto = preview && preview->Relatorio().isComplete();
        if (pronto || --*tentativas <= 0) {
            // Stopped before acao runs: acao may open a dialog with its own event loop, in which a
            // live timer would fire and call it again.
            relogio->stop();
            relogio->deleteLater();
            if (pronto) {
                acao(preview);
            } else {
                ADD_FAILURE() << "the preview did not show the complete report";
                // Closing the window lets the blocked caller return, so the test fails instead of
                // hanging.
                if (preview)
                    preview->close();
            }
        }
    });
    relogio->start(10);
}

// Accepts the print dialog as it comes, with what the printer already says.
void aceitarImpressao()
{
    // Same polling as in quandoCompleto(). It has to be called before the click that prints, as
    // the dialog holds up the clicking code until it is accepted.
    auto *relogio = new QTimer;
    auto tentativas = std::make_shared<int>(500);
    QObject::connect(relogio, &QTimer::timeout, [relogio, tentativas] {
        auto *dialogo = qobject_cast<QPrintDialog *>(QApplication::activeModalWidget());
        if (dialogo || --*tentativas <= 0) {
            relogio->stop();
            relogio->deleteLater();
            if (dialogo)
                dialogo->accept();
        }
    });
    relogio->start(10);
}

class PreviewQR : public ::testing::Test
{
protected:
    // The presenter is shared by the whole process, so it is reset on both sides: nothing comes in
    // from an earlier test and nothing is left for one outside this fixture.
    void SetUp() override { TestPresenter::global().reset(); }
    void TearDown() override { TestPresenter::global().reset(); }

    TempDir dir;
};

} // namespace

TEST_F(PreviewQR, PagingButtonsFollowThePageCountAndTheCurrentPage)
{
    struct Caso
    {
        int paginas;
        int avancar; // presses of "Próxima página"
        bool anterior, proxima, escolher;
        QString status;
    };
    // The second row presses the next button while it is disabled; click() does nothing then, so
    // the page stays 1. Choosing a page needs more than one page to choose from.
    const Caso casos[] = {
        {1, 0, false, false, false, QStringLiteral("Página 1 de 1")},
        {1, 1, false, false, false, QStringLiteral("Página 1 de 1")},
        {3, 0, false, true, true, QStringLiteral("Página 1 de 3")},
        {3, 1, true, true, true, QStringLiteral("Página 2 de 3")},
        {3, 2, true, false, true, QStringLiteral("Página 3 de 3")},
    };
    for (const Caso &caso : casos) {
        TfrmPreviewQR janela(relatorioDe(caso.paginas));
        for (int i = 0; i < caso.avancar; ++i)
            botao(janela, "TlBtProxima")->click();
        SCOPED_TRACE(caso.status.toStdString());
        EXPECT_EQ(botao(janela, "TlBtAnterior")->isEnabled(), caso.anterior);
        EXPECT_EQ(botao(janela, "TlBtProxima")->isEnabled(), caso.proxima);
        EXPECT_EQ(botao(janela, "TlBtEscolherPagina")->isEnabled(), caso.escolher);
        EXPECT_EQ(status(janela, "lblPagina"), caso.status);
        // The second word of the status is the page number, so "Página 2 de 3" means PaginaAtual()
        // must be 2, counted from 1.
        EXPECT_EQ(janela.PaginaAtual(), caso.status.section(QLatin1Char(' '), 1, 1).toInt());
        EXPECT_EQ(janela.windowTitle(), QStringLiteral("Relatório de teste"));
        EXPECT_TRUE(status(janela, "lblImpressora").startsWith(QStringLiteral("Impressora Atual: ")));
    }
}

TEST_F(PreviewQR, ZoomStepsFrom150AndLeavesOtherValuesAlone)
{
    TfrmPreviewQR janela(relatorioDe(1));
    EXPECT_EQ(janela.Zoom(), 150);
    QList<int> passos;
    for (int i = 0; i < 5; ++i) {
        botao(janela, "TlBtZoom")->click();
        passos << janela.Zoom();
    }
    // From 150 the button goes to 200, wraps to 50 and climbs again through 75 and 100.
    EXPECT_EQ(passos, (QList<int>{200, 50, 75, 100, 150}));

    // A value between two steps moves up to the next one, 74 to 75 and 149 to 150. Outside 50 to
    // 200, where fitting can leave the zoom, it does not move: 49 stays 49 and 201 stays 201.
    const std::pair<int, int> limites[] = {{50, 75}, {74, 75}, {99, 100}, {149, 150}, {199, 200},
                                           {49, 49}, {201, 201}, {38, 38}, {260, 260}};
    for (const auto &[de, para] : limites)
        EXPECT_EQ(TfrmPreviewQR::ProximoZoom(de), para) << de;
}

TEST_F(PreviewQR, FittingTheWholePageOrItsWidthSetsAZoomTheViewHolds)
{
    TfrmPreviewQR janela(relatorioDe(1));
    janela.resize(1000, 700);
    // The fit is judged against the size of the preview area, so the window is given a size and
    // shown before the buttons are pressed.
    janela.show();
    auto *area = janela.findChild<QWidget *>(QStringLiteral("QRPreview"));
    auto *pagina = janela.findChild<QWidget *>(QStringLiteral("pagPreview"));

    botao(janela, "TlBtFitVertical")->click();
    // Kept now, because the second fit replaces the zoom it is compared with.
    const int inteira = janela.Zoom();
    EXPECT_LT(inteira, 100);
    EXPECT_LE(pagina->height(), area->height());
    EXPECT_LE(pagina->width(), area->width());

    botao(janela, "TlBtFitHorizontal")->click();
    EXPECT_GT(janela.Zoom(), inteira);
    // The page must fill more than nine tenths of the width, which rules out a zoom that fits
    // merely by being small.
    EXPECT_GT(pagina->width(), area->width() * 9 / 10);
    EXPECT_LE(pagina->width(), area->width());
}

TEST_F(PreviewQR, GoingToAPageRefusesWhatIsNotAPageOfTheReport)
{
    TfrmPreviewQR janela(relatorioDe(3));
    // Starts from page 2, so a refusal that fell back to the first page or jumped to the last
    // would show.
    botao(janela, "TlBtProxima")->click();
    TestPresenter &presenter = TestPresenter::global();

    // Whole numbers outside 1 to 3 get the range message; an answer that is not a whole number,
    // such as "2,5", gets the other one.
    const std::pair<QString, QString> recusas[] = {
        {QStringLiteral("0"), QStringLiteral("Digite um valor entre 1 e 3")},
        {QStringLiteral("4"), QStringLiteral("Digite um valor entre 1 e 3")},
        {QStringLiteral("-2"), QStringLiteral("Digite um valor entre 1 e 3")},
        {QStringLiteral("abc"), QStringLiteral("Valor inválido.")},
        {QStringLiteral("2,5"), QStringLiteral("Valor inválido.")},
        {QStringLiteral(""), QStringLiteral("Valor inválido.")},
    };
    for (const auto &[resposta, mensagem] : recusas) {
        // The presenter accumulates requests and messages; without the reset, the counts of one
        // expected below would grow with each row.
        presenter.reset();
        presenter.answerInput(resposta);
        botao(janela, "TlBtEscolherPagina")->click();
        ASSERT_EQ(presenter.inputs().size(), 1);
        EXPECT_EQ(presenter.inputs().first().caption, QStringLiteral("ir para"));
        EXPECT_EQ(presenter.inputs().first().prompt, QStringLiteral("informe o número da página:"));
        EXPECT_EQ(presenter.inputs().first().defaultValue, QString());
        ASSERT_EQ(presenter.messages().size(), 1) << resposta.toStdString();
        EXPECT_EQ(presenter.messages().first().text, mensagem);
        EXPECT_EQ(presenter.messages().first().buttons, MsgDlgButtons(MsgDlgBtn::Ok));
        EXPECT_EQ(janela.PaginaAtual(), 2);
        EXPECT_EQ(status(janela, "lblPagina"), QStringLiteral("Página 2 de 3"));
    }

    presenter.reset();
    presenter.answerInput(QString()); // cancelled
    botao(janela, "TlBtEscolherPagina")->click();
    EXPECT_TRUE(presenter.messages().isEmpty());
    EXPECT_EQ(janela.PaginaAtual(), 2);

    // Blanks around the number are accepted, so " 3 " leads to page 3. That is the last page,
    // where the next button goes off and the previous one stays on.
    presenter.answerInput(QStringLiteral(" 3 "));
    botao(janela, "TlBtEscolherPagina")->click();
    EXPECT_TRUE(presenter.messages().isEmpty());
    EXPECT_EQ(janela.PaginaAtual(), 3);
    EXPECT_EQ(status(janela, "lblPagina"), QStringLiteral("Página 3 de 3"));
    EXPECT_FALSE(botao(janela, "TlBtProxima")->isEnabled());
    EXPECT_TRUE(botao(janela, "TlBtAnterior")->isEnabled());
}

TEST_F(PreviewQR, ThePreviewShowsTheFirstPageAndEnablesSavingOnlyOnceTheLastIsReady)
{
    auto relatorio = std::make_shared<PreparedReport>();
    relatorio->title = QStringLiteral("Relatório em preparo");
    // Buttons that have to wait for the whole report. Paging is not among them, as it follows the
    // pages that are already there.
    const char *aoCompletar[] = {"TlBtSalvarRelatorio", "TlBtExportarHTML", "TlBtExportarTXT", "TlBtExportarCSV",
                                 "TlBtExportarPDF", "TlBtConfigurarImpressora", "TlBtImprimir"};
    struct Estado
    {
        bool completo, anterior, proxima, escolher;
        QString status;
    };
    QList<Estado> estados;
    bool primeiraNaTela = false;
    bool fechouAntesDeVoltar = false;
    bool modal = false;

    // Records the state of the window at one moment of the preparation. ASSERT_NE leaves just this
    // lambda, not the test.
    const auto anotar = [&] {
        TfrmPreviewQR *janela = previewAberto();
        ASSERT_NE(janela, nullptr);
        modal = janela->isModal();
        // completo starts true and falls as soon as one button is disabled. The second loop then
        // requires all seven buttons to agree with it, so a mixed state fails.
        Estado e{true, botao(*janela, "TlBtAnterior")->isEnabled(), botao(*janela, "TlBtProxima")->isEnabled(),
                 botao(*janela, "TlBtEscolherPagina")->isEnabled(), status(*janela, "lblPagina")};
        for (const char *nome : aoCompletar)
            e.completo = e.completo && botao(*janela, nome)->isEnabled();
        for (const char *nome : aoCompletar)
            EXPECT_EQ(botao(*janela, nome)->isEnabled(), e.completo) << nome;
        estados << e;
        EXPECT_EQ(janela->windowTitle(), QStringLiteral("Relatório em preparo"));
    };

    // ShowModal runs the callback with the window already up. The callback plays the part of the
    // report being prepared, adding one page at a time and noting the window after each.
    TQRVuzoPreviewInterface::ShowModal(relatorio, [&] {
        relatorio->addPage(paginaCom(QStringLiteral("Conteúdo da página 1"), true));
        anotar();
        // The first page is on the screen while the second is being prepared.
        QWidget *pagina = previewAberto()->findChild<QWidget *>(QStringLiteral("pagPreview"));
        const QImage tela = pagina->grab().toImage();
        // At 96 dpi and the starting zoom of 150 %, a millimetre is about 5.67 pixels. The sample
        // at 12 + 50 * 5.67 falls near pixel 295 both ways, well inside the black box.
        const double pixelsPorMm = 96.0 / 25.4 * 1.5;
        primeiraNaTela = tela.pixelColor(int(12 + 50 * pixelsPorMm), int(12 + 50 * pixelsPorMm)) == Qt::black;
        relatorio->addPage(paginaCom(QStringLiteral("Conteúdo da página 2")));
        anotar();
        relatorio->addPage(paginaCom(QStringLiteral("Conteúdo da página 3")));
        anotar();
        relatorio->finish();
        anotar();
        // The timer closes the window after the callback has returned. ShowModal must still be
        // waiting at that point, or fechouAntesDeVoltar would be false when it comes back.
        QTimer::singleShot(50, [&] {
            fechouAntesDeVoltar = true;
            previewAberto()->close();
        });
    });

    EXPECT_TRUE(fechouAntesDeVoltar) << "the preview request returned before its window was closed";
    EXPECT_TRUE(modal);
    EXPECT_TRUE(primeiraNaTela);
    ASSERT_EQ(estados.size(), 4);
    // One row after each page and one after finish(). The count in the status grows while the view
    // stays on page 1. The next button works as soon as a second page exists, but choosing a page
    // waits for finish().
    const Estado esperados[] = {
        {false, false, false, false, QStringLiteral("Página 1 de 1")},
        {false, false, true, false, QStringLiteral("Página 1 de 2")},
        {false, false, true, false, QStringLiteral("Página 1 de 3")},
        {true, false, true, true, QStringLiteral("Página 1 de 3")},
    };
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(estados[i].completo, esperados[i].completo);
        EXPECT_EQ(estados[i].anterior, esperados[i].anterior);
        EXPECT_EQ(estados[i].proxima, esperados[i].proxima);
        EXPECT_EQ(estados[i].escolher, esperados[i].escolher);
        EXPECT_EQ(estados[i].status, esperados[i].status);
    }
    EXPECT_EQ(previewAberto(), nullptr);
    EXPECT_FALSE(relatorio->onPageReady) << "the closed window still follows the report";
}

TEST_F(PreviewQR, ClosingThePreviewStopsThePreparation)
{
    auto relatorio = std::make_shared<PreparedReport>();
    // The callback has no check of its own for a closed window. Left to run, it would add 20 pages
    // and finish the report, so the low count and the incomplete state show that it was cut short,
    // with no exception reaching the caller of ShowModal.
    EXPECT_NO_THROW(TQRVuzoPreviewInterface::ShowModal(relatorio, [&] {
        for (int p = 1; p <= 20; ++p) {
            relatorio->addPage(paginaCom(QStringLiteral("Conteúdo da página %1").arg(p)));
            if (p == 2)
                previewAberto()->close();
        }
        relatorio->finish();
    }));
    EXPECT_LE(relatorio->pageCount(), 3);
    EXPECT_FALSE(relatorio->isComplete());
    EXPECT_EQ(previewAberto(), nullptr);
}

TEST_F(PreviewQR, SavesAndLoadsThePreparedReportThroughTheButtons)
{
    TestPresenter &presenter = TestPresenter::global();
    auto original = relatorioDe(3);
    TfrmPreviewQR janela(original);
    janela.show();
    const QString arquivo = dir.file(QStringLiteral("salvo.QRP"));
    const PastaDocumentos documentos(dir, true);
    // Makes sure Qt has picked up the redirected folder; otherwise the checks of the starting
    // directory below would fail for a reason outside the preview.
    ASSERT_EQ(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation), documentos.caminho);

    presenter.answerFile(arquivo);
    botao(janela, "TlBtSalvarRelatorio")->click();
    ASSERT_EQ(presenter.fileDialogs().size(), 1);
    const FileDialogRequest salvar = presenter.fileDialogs().first();
    EXPECT_EQ(salvar.filter, QStringLiteral("QuickReport file(*.QRP)"));
    EXPECT_EQ(salvar.defaultSuffix, QStringLiteral("Qrp"));
    EXPECT_EQ(salvar.directory, documentos.caminho);
    // Read back from disk and compared by value, so the file has to hold whatever the comparison
    // of two reports looks at.
    EXPECT_EQ(*PreparedReport::load(arquivo), *original);

    presenter.answerFile(arquivo);
    botao(janela, "TlBtCarregarRelatorio")->click();
    ASSERT_EQ(presenter.fileDialogs().size(), 2);
    EXPECT_EQ(presenter.fileDialogs().last().filter, QStringLiteral("QuickReport file(*.QRP)"));
    EXPECT_EQ(presenter.fileDialogs().last().directory, documentos.caminho);
    // The loaded report opens in a new preview that is a child of this one, which is how it is
    // found here. It is not modal, so the first window is not blocked.
    const QList<TfrmPreviewQR *> novas = janela.findChildren<TfrmPreviewQR *>();
    ASSERT_EQ(novas.size(), 1);
    TfrmPreviewQR *nova = novas.first();
    EXPECT_TRUE(nova->isVisible());
    EXPECT_FALSE(nova->isModal());
    EXPECT_EQ(nova->Relatorio(), *original);
    EXPECT_EQ(nova->windowTitle(), QStringLiteral("Relatório de teste"));
    EXPECT_EQ(status(*nova, "lblPagina"), QStringLiteral("Página 1 de 3"));
    EXPECT_TRUE(botao(*nova, "TlBtImprimir")->isEnabled());
    EXPECT_TRUE(botao(*nova, "TlBtEscolherPagina")->isEnabled());
    EXPECT_TRUE(presenter.errorBoxes().isEmpty());
    nova->close();
    // Closing only schedules the deletion, and no event loop runs here to carry it out, so the
    // deferred deletes are sent by hand before looking for the child again.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(janela.findChildren<TfrmPreviewQR *>().isEmpty());

    // A file that is not a saved report gives one error, which names the file without its folder,
    // and opens no window.
    presenter.answerFile(dir.write(QStringLiteral("estranho.QRP"), QByteArrayLiteral("DUNOQRP\x01 não é")));
    botao(janela, "TlBtCarregarRelatorio")->click();
    EXPECT_EQ(presenter.errorBoxes(),
              QStringList{QStringLiteral(
                  "O arquivo \"estranho.QRP\" não é um relatório salvo pelo DUNO ou está danificado.")});
    EXPECT_TRUE(janela.findChildren<TfrmPreviewQR *>().isEmpty());
}

TEST_F(PreviewQR, ExportsWriteTheFileTheUserNames)
{
    struct Caso
    {
        const char *botao;
        QString extensao;
        QString filtro;
    };
    const Caso casos[] = {
        {"TlBtExportarHTML", QStringLiteral("htm"), QStringLiteral("Arquivo html(*.htm)")},
        {"TlBtExportarTXT", QStringLiteral("txt"), QStringLiteral("Arquivo texto(*.txt)")},
        {"TlBtExportarCSV", QStringLiteral("csv"), QStringLiteral("Arquivo texto separado por vírgulas(*.csv)")},
        {"TlBtExportarPDF", QStringLiteral("pdf"), QStringLiteral("Arquivo pdf(*.pdf)")},
    };
    TestPresenter &presenter = TestPresenter::global();
    TfrmPreviewQR janela(relatorioDe(2));
    // Without a documents folder the dialogs start at home.
    const PastaDocumentos documentos(dir, false);
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.botao);
        presenter.reset();
        const QString arquivo = dir.file(QStringLiteral("relatorio.") + caso.extensao);
        presenter.answerFile(arquivo);
        botao(janela, caso.botao)->click();
        ASSERT_EQ(presenter.fileDialogs().size(), 1);
        EXPECT_EQ(presenter.fileDialogs().first().filter, caso.filtro);
        EXPECT_EQ(presenter.fileDialogs().first().defaultSuffix, caso.extensao);
        EXPECT_EQ(presenter.fileDialogs().first().directory, QDir::homePath());
        // The PDF needs its text extracted first; the other three formats are read as plain text.
        const QString texto = caso.extensao == QLatin1String("pdf") ? paginasDoPdf(arquivo, false).join(QLatin1Char('\n'))
                                                                    : textoDoArquivo(arquivo);
        // The HTML export writes accented letters as numeric character references, 250 for ú and
        // 225 for á, so the expected text differs for that format.
        const QString segunda = caso.extensao == QLatin1String("htm")
                                    ? QStringLiteral("Conte&#250;do da p&#225;gina 2 de 2")
                                    : QStringLiteral("Conteúdo da página 2 de 2");
        // Finding page 2 shows that the export goes beyond the page on view, and "de 2" that the
        // placeholder for the total was filled in.
        EXPECT_TRUE(texto.contains(segunda)) << texto.toStdString();
        EXPECT_TRUE(presenter.errorBoxes().isEmpty());
    }

    presenter.reset();
    // The folder falta does not exist, so the file cannot be created, and the failure must reach
    // the user as a single error box.
    presenter.answerFile(dir.file(QStringLiteral("falta/relatorio.txt")));
    botao(janela, "TlBtExportarTXT")->click();
    ASSERT_EQ(presenter.errorBoxes().size(), 1);
    EXPECT_TRUE(presenter.errorBoxes().first().startsWith(QStringLiteral("Não foi possível gravar o arquivo")));
}

TEST_F(PreviewQR, PrintsARealReportFromItsPreviewInTheReportsOrientation)
{
    TQRVuzoPreviewInterface::Registrar();
    ClientDataSet ds;
    QStringList mensagens;
    // Enough lines to run over at least three pages, which is asserted below; with a single page,
    // the numbering and page count would prove little.
    for (int i = 1; i <= 120; ++i)
        mensagens << QStringLiteral("Mensagem número %1 da lista").arg(i);
    fillErrorLines(ds, mensagens);
    Report relatorio;
    relatorio.orientation = QPageLayout::Landscape;
    shapeReport(relatorio, ds);
    const QString arquivo = dir.file(QStringLiteral("impresso.pdf"));
    int paginas = 0;
    QString impressora;

    bool modal = false;
    // Set up before preview(), which does not return until the window is closed by the last click
    // in this handler.
    quandoCompleto([&](TfrmPreviewQR *janela) {
        modal = QApplication::activeModalWidget() == janela;
        paginas = janela->Relatorio().pageCount();
        // The window's own printer is sent to a file before the print dialog opens. The dialog is
        // then accepted unchanged, so these settings are the ones used.
        janela->Impressora().setOutputFormat(QPrinter::PdfFormat);
        janela->Impressora().setOutputFileName(arquivo);
        aceitarImpressao();
        botao(*janela, "TlBtImprimir")->click();
        // Read after printing, when the label has to name the PDF output.
        impressora = status(*janela, "lblImpressora");
        botao(*janela, "TlBtSair")->click();
    });
    relatorio.preview();

    EXPECT_TRUE(TestPresenter::global().errorBoxes().isEmpty()) << TestPresenter::global().errorBoxes().join(' ').toStdString();
    EXPECT_TRUE(modal);
    EXPECT_EQ(impressora, QStringLiteral("Impressora Atual: Arquivo PDF"));
    ASSERT_GE(paginas, 3);
    const QStringList impressas = paginasDoPdf(arquivo, false);
    // ASSERT, because the last loop indexes impressas up to paginas and would run past the end of
    // a shorter list.
    ASSERT_EQ(impressas.size(), paginas);
    const QString tudo = impressas.join(QLatin1Char('\n'));
    for (int i = 1; i <= 120; ++i)
        EXPECT_TRUE(tudo.contains(QStringLiteral("Mensagem número %1 da lista").arg(i))) << i;
    // p counts from 0 and the printed numbers from 1, so with three pages impressas[0] must hold
    // "Página: 1 de 3".
    for (int p = 0; p < paginas; ++p)
        EXPECT_TRUE(impressas[p].contains(QStringLiteral("Página: %1 de %2").arg(p + 1).arg(paginas))) << p;

    // pdfinfo prints the page size as width x height, so a landscape page has the first number
    // greater than the second.
    QProcess pdfinfo;
    pdfinfo.start(QStringLiteral("pdfinfo"), {arquivo});
    ASSERT_TRUE(pdfinfo.waitForFinished(30000));
    const QString info = QString::fromUtf8(pdfinfo.readAllStandardOutput());
    const QRegularExpressionMatch tamanho =
        QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+)")).match(info);
    ASSERT_TRUE(tamanho.hasMatch()) << info.toStdString();
    EXPECT_GT(tamanho.captured(1).toDouble(), tamanho.captured(2).toDouble()) << "not landscape";
}

TEST_F(PreviewQR, PrintingSendsThePagesOfTheRangeWithTheCopiesAsked)
{
    struct Caso
    {
        QPrinter::PrintRange faixa;
        int de, ate, copias;
        bool agrupar;
        QStringList marcas;
    };
    // Collated copies repeat the whole range, 1 2 3 1 2 3, while uncollated ones repeat each page
    // in turn, 2 2 3 3. The 0, 0 of the other ranges sets no page limits.
    const Caso casos[] = {
        {QPrinter::AllPages, 0, 0, 1, true, {"1", "2", "3"}},
        {QPrinter::PageRange, 2, 3, 1, true, {"2", "3"}},
        {QPrinter::CurrentPage, 0, 0, 1, true, {"2"}},
        {QPrinter::AllPages, 0, 0, 2, true, {"1", "2", "3", "1", "2", "3"}},
        {QPrinter::PageRange, 2, 3, 2, false, {"2", "2", "3", "3"}},
    };
    const auto relatorio = relatorioDe(3);
    int n = 0;
    for (const Caso &caso : casos) {
        SCOPED_TRACE(n);
        // Each case prints to its own file, so pages left by an earlier case cannot be taken for
        // its output.
        const QString arquivo = dir.file(QStringLiteral("copia%1.pdf").arg(n++));
        QPrinter impressora(QPrinter::HighResolution);
        impressora.setOutputFormat(QPrinter::PdfFormat);
        impressora.setOutputFileName(arquivo);
        impressora.setPrintRange(caso.faixa);
        impressora.setFromTo(caso.de, caso.ate);
        impressora.setCopyCount(caso.copias);
        impressora.setCollateCopies(caso.agrupar);
        // The last argument is the page on view, the one that CurrentPage prints: 2 here.
        ImpressaoRelatorio::Imprimir(*relatorio, impressora, 2);
        EXPECT_EQ(marcasDoPdf(arquivo), caso.marcas);
    }

    QPrinter semDestino(QPrinter::HighResolution);
    semDestino.setOutputFormat(QPrinter::PdfFormat);
    semDestino.setOutputFileName(dir.file(QStringLiteral("falta/impresso.pdf")));
    // Getting past Imprimir() without an exception is the failure here. The message must carry the
    // full path, so that the user knows which destination was refused.
    try {
        ImpressaoRelatorio::Imprimir(*relatorio, semDestino, 1);
        ADD_FAILURE() << "printed to a folder that does not exist";
    } catch (const ReportError &erro) {
        EXPECT_EQ(erro.message(), QStringLiteral("Não foi possível imprimir o relatório em \"%1\".")
                                      .arg(dir.file(QStringLiteral("falta/impresso.pdf"))));
    }

    // No printer installed: the printer has no name and no file.
    QPrinter nenhuma(QPrinter::HighResolution);
    nenhuma.setOutputFormat(QPrinter::PdfFormat);
    nenhuma.setOutputFileName(QString());
    // Having no destination at all gives a different message from an unwritable one: it says that
    // no printer is installed and points to the PDF export in the preview.
    try {
        ImpressaoRelatorio::Imprimir(*relatorio, nenhuma, 1);
        ADD_FAILURE() << "printed with no printer";
    } catch (const ReportError &erro) {
        EXPECT_EQ(erro.message(), QStringLiteral("Não foi possível imprimir o relatório: nenhuma impressora instalada. "
                                                 "Para obtê-lo, escolha \"vídeo\" e exporte-o para PDF na "
                                                 "visualização."));
    }
}
