#include "RelatorioPdf.h"
#include "TempDir.h"
#include "TestPresenter.h"
#include "UfrmErrosGenericos.h"
#include "UqrpErros.h"
#include "XlsxContents.h"
#include "data/Field.h"
#include "report/PreparedReport.h"
#include "report/ReportExport.h"
#include "report/ReportPreview.h"
#include "settings/InstallationSettings.h"

#include <QAction>
#include <QApplication>
#include <QDate>
#include <QFile>
#include <QLabel>
#include <QRegularExpression>
#include <QTableView>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Stands in for the preview window: prepares the report it is handed and
// keeps it.
class PreviewGravado
{
public:
    // The handler captures this, so the object must stay where it was built and outlive every
    // report action; the destructor takes the handler out again before the pointer goes stale.
    PreviewGravado()
    {
        ReportPreview::setHandler([this](std::shared_ptr<PreparedReport> relatorio, std::function<void()> preparar) {
            // Preparation runs here, inside the triggered action, so the pages can be inspected as
            // soon as trigger() returns. The callback may be empty, in which case the report is
            // kept as it came.
            if (preparar)
                preparar();
            relatorios.push_back(std::move(relatorio));
        });
    }
    ~PreviewGravado() { ReportPreview::setHandler({}); }

    std::vector<std::shared_ptr<PreparedReport>> relatorios;
};

// Numbers the plans from 1 on each call, so a second call repeats the texts of the first.
void incluir(TfrmErrosGenericos &janela, int quantidade)
{
    for (int i = 1; i <= quantidade; ++i)
        janela.IncluirErro(QStringLiteral("Plano P%1: Nome do plano não informado").arg(i));
}

// Calls ExibirErros; when the window shows modally, runs `ler` on it and
// closes it as the user would. Tells whether it showed.
bool exibir(TfrmErrosGenericos &janela, const std::function<void()> &ler)
{
    bool exibiu = false;
    QTimer vigia;
    // ExibirErros blocks while the window is modal, so the reading has to happen from a timer
    // served by the window's own event loop. The timer is started beforehand and keeps trying
    // until this window is the active modal one.
    QObject::connect(&vigia, &QTimer::timeout, &janela, [&] {
        if (QApplication::activeModalWidget() != &janela)
            return;
        // Stopped first, so that events processed while reading cannot start a second round.
        vigia.stop();
        exibiu = true;
        ler();
        janela.close();
    });
    vigia.start(10);
    // With no lines it returns without a modal window, the timer finds nothing to close, and the
    // result stays false.
    janela.ExibirErros();
    return exibiu;
}

QString texto(QWidget &janela, const char *nome)
{
    auto *rotulo = janela.findChild<QLabel *>(QLatin1String(nome));
    // A missing label gives a marker text instead of a crash, so the failed comparison names the
    // label that was not found.
    return rotulo ? rotulo->text() : QStringLiteral("<sem %1>").arg(QLatin1String(nome));
}

QAction *acao(QWidget &janela, const char *nome)
{
    return janela.findChild<QAction *>(QLatin1String(nome));
}

// The fill of each detail row of the report, in order, as "cinza" or "branco".
QStringList coresDasLinhas(const PreparedReport &relatorio)
{
    QStringList cores;
    for (int p = 0; p < relatorio.pageCount(); ++p)
        for (const PageItem &item : relatorio.page(p).items)
            if (item.band == BandKind::Detail && item.kind == PageItem::Kind::Box)
                cores << (item.fill == TqrpErros::CorAlternada ? QStringLiteral("cinza")
                          : item.fill == QColor(Qt::white)      ? QStringLiteral("branco")
                                                                 : item.fill.name());
    return cores;
}


} // namespace

TEST(TfrmErrosGenericos, ShowsOnlyAListWithLinesAndCountsThem)
{
    struct Caso
    {
        int linhas;
        bool exibe;
        QString situacao;
    };
    // Covers none, one and several, since the count has its own wording for each: no errors found,
    // "1 erro" and "3 erros".
    for (const Caso &caso : {Caso{0, false, QStringLiteral("Nenhum erro encontrado")},
                             Caso{1, true, QStringLiteral("1 erro")}, Caso{3, true, QStringLiteral("3 erros")}}) {
        SCOPED_TRACE(caso.linhas);
        TfrmErrosGenericos janela;
        incluir(janela, caso.linhas);
        janela.DefinirTitulo(QStringLiteral("  Erros ocorridos na crítica dos dados  "));
        EXPECT_EQ(janela.PossuiErros(), caso.linhas > 0);
        EXPECT_EQ(janela.QuantidadeErros(), caso.linhas);
        // Copied out while the window is up, because closing it empties the list and the labels
        // could then no longer be relied on.
        QString situacao, titulo;
        EXPECT_EQ(exibir(janela,
                         [&] {
                             situacao = texto(janela, "lblQuantidade");
                             titulo = texto(janela, "lblTitulo");
                         }),
                  caso.exibe);
        if (caso.exibe) {
            EXPECT_EQ(situacao, caso.situacao);
            // The blanks around the title are trimmed and a single one is put in front: two before
            // and two after become one before.
            EXPECT_EQ(titulo, QStringLiteral(" Erros ocorridos na crítica dos dados"));
        } else {
            // Shown anyway, the empty list says so.
            janela.show();
            EXPECT_EQ(texto(janela, "lblQuantidade"), caso.situacao);
            janela.close();
        }
    }
}

TEST(TfrmErrosGenericos, ClosingEmptiesTheListAndNumberingStartsAgainAtOne)
{
    TfrmErrosGenericos janela;
    incluir(janela, 2);
    QStringList numeros;
    ASSERT_TRUE(exibir(janela, [&] {
        auto *grade = janela.findChild<QTableView *>(QStringLiteral("grdErros"));
        // Column 0 holds the line's number and column 1 its message.
        for (int linha = 0; linha < grade->model()->rowCount(); ++linha)
            numeros << grade->model()->index(linha, 0).data().toString();
        // The user cannot edit the lines while the window shows them, yet IncluirErro must work
        // again after it closes, as the steps below require.
        EXPECT_TRUE(janela.cdsErros.isReadOnly());
    }));
    EXPECT_EQ(numeros, (QStringList{"1", "2"}));
    EXPECT_FALSE(janela.PossuiErros());
    janela.IncluirErro(QStringLiteral("Plano X: outro erro"));
    EXPECT_EQ(janela.cdsErros.fieldByName(QStringLiteral("Numero")).asInteger(), 1);

    // Brings the list to three lines, so a number that merely went on counting after the clearing
    // would be 4.
    incluir(janela, 2);
    janela.LimparErros();
    janela.IncluirErro(QStringLiteral("Plano Y: depois de limpar"));
    EXPECT_EQ(janela.cdsErros.fieldByName(QStringLiteral("Numero")).asInteger(), 1);
}

TEST(TfrmErrosGenericos, ALineIsTrimmedAndCutAt400Characters)
{
    TfrmErrosGenericos janela;
    QString longa;
    // Each round adds a digit and a blank, so 225 rounds give exactly 450 characters.
    for (int i = 0; longa.size() < 450; ++i)
        longa += QStringLiteral("%1 ").arg(i % 10);
    // The last blank becomes a letter, so trimming cannot shorten the text itself; it stays at 450
    // characters.
    longa = longa.left(449) + QLatin1Char('z');
    janela.IncluirErro(QStringLiteral("   ") + longa + QStringLiteral("  "));
    // Trimming comes before the cut: cut first, the three leading blanks would use up places and
    // only 397 characters of text would remain. The 400th character is itself a blank and is
    // expected to stay, so nothing is trimmed after the cut.
    EXPECT_EQ(janela.cdsErros.fieldByName(QStringLiteral("Mensagem")).asString(), longa.left(400));
    auto *grade = janela.findChild<QTableView *>(QStringLiteral("grdErros"));
    EXPECT_EQ(grade->model()->index(0, 1).data().toString(), longa.left(400));
}

TEST(TfrmErrosGenericos, TheNavigationButtonsMoveThroughTheLines)
{
    TfrmErrosGenericos janela;
    incluir(janela, 3);
    janela.show();
    // Showing the window puts it on the first line although the third was added last, and there is
    // nothing before it to go back to.
    EXPECT_EQ(janela.cdsErros.recNo(), 1);
    EXPECT_FALSE(acao(janela, "actAnterior")->isEnabled());
    acao(janela, "actUltimo")->trigger();
    EXPECT_EQ(janela.cdsErros.recNo(), 3);
    EXPECT_FALSE(acao(janela, "actProximo")->isEnabled());
    acao(janela, "actAnterior")->trigger();
    EXPECT_EQ(janela.cdsErros.recNo(), 2);
    acao(janela, "actPrimeiro")->trigger();
    EXPECT_EQ(janela.cdsErros.recNo(), 1);
    acao(janela, "actProximo")->trigger();
    EXPECT_EQ(janela.cdsErros.recNo(), 2);
    // Grid rows count from 0 and records from 1, so record 2 is row 1; the grid's selection must
    // follow the data set.
    EXPECT_EQ(janela.findChild<QTableView *>(QStringLiteral("grdErros"))->currentIndex().row(), 1);
    janela.close();
}

TEST(TqrpErros, RowsAlternateGreyAndWhiteEndingWhiteAndAnEmptyListStillPrints)
{
    struct Caso
    {
        int linhas;
        QStringList cores;
    };
    // The colours are counted from the end: four lines begin grey, three begin white, and both
    // finish white. An empty list has no detail rows at all.
    for (const Caso &caso : {Caso{4, {"cinza", "branco", "cinza", "branco"}}, Caso{3, {"branco", "cinza", "branco"}},
                             Caso{0, {}}}) {
        SCOPED_TRACE(caso.linhas);
        PreviewGravado preview;
        TfrmErrosGenericos janela;
        incluir(janela, caso.linhas);
        janela.DefinirTitulo(QStringLiteral("Erros ocorridos na crítica dos dados"));
        janela.show();
        // Moves off the first line beforehand, so that the position checked after the report shows
        // a real move back.
        acao(janela, "actUltimo")->trigger();
        acao(janela, "actRelatorioGenerico")->trigger();
        ASSERT_EQ(preview.relatorios.size(), 1u);
        const PreparedReport &relatorio = *preview.relatorios.front();
        EXPECT_EQ(coresDasLinhas(relatorio), caso.cores);
        // Holds for the empty list as well: it still gives one page.
        EXPECT_EQ(relatorio.pageCount(), 1);
        EXPECT_EQ(relatorio.title, QStringLiteral("Erros ocorridos na crítica dos dados"));
        // An empty data set has no current record, so its number is 0.
        EXPECT_EQ(janela.cdsErros.recNo(), caso.linhas > 0 ? 1 : 0) << "back on the first line";
        janela.close();
    }
}

TEST(TfrmErrosGenericos, TwoHundredFiftyLinesPrintToAPdfWithTheMakersHeaderOnEveryPageAndExportToASheet)
{
    TestPresenter::global().reset();
    TempDir pasta;
    InstallationSettings::useFile(pasta.write(QStringLiteral("instalacao.ini"),
                                              "[Instalacao]\nSitioFabricante=http://www.fabricante.example\n"));
    // Takes the main window's place under its object name; its title is the program name and
    // version expected in every page header below. The run of blanks in it is reduced to one in
    // the text compared.
    QWidget principal;
    principal.setObjectName(QStringLiteral("frmMenuPrincipal"));
    principal.setWindowTitle(QStringLiteral("DUNO - Dunoval       versão 1.1.5"));

    PreviewGravado preview;
    TfrmErrosGenericos janela;
    // The number is padded to three digits, 001 to 250, so no line's label is the beginning of
    // another's. The long text wraps, which makes the rows taller and tests page breaks between
    // rows of more than one line.
    for (int i = 1; i <= 250; ++i)
        janela.IncluirErro(QStringLiteral("Plano P%1: Linha %1 de um erro cuja mensagem é longa o bastante para "
                                          "ocupar mais de uma linha na descrição do erro do relatório impresso, "
                                          "e por isso empurra as linhas seguintes para baixo")
                               .arg(i, 3, 10, QLatin1Char('0')));
    janela.DefinirTitulo(QStringLiteral("Erros ocorridos na crítica/importação dos dados da Fase 3"));
    acao(janela, "actRelatorioGenerico")->trigger();
    // The preview handler prepared the pages during the trigger, so the settings file is no longer
    // needed for them.
    InstallationSettings::useFile(QString());
    ASSERT_EQ(preview.relatorios.size(), 1u);
    const PreparedReport &relatorio = *preview.relatorios.front();
    ASSERT_GT(relatorio.pageCount(), 5);

    const QString pdf = pasta.file(QStringLiteral("erros.pdf"));
    ReportExport::toPdf(relatorio, pdf);
    const QStringList paginas = paginasDoPdf(pdf);
    // Blank pages are kept as empty texts, so equal counts mean no page was lost or added on the
    // way to the PDF.
    ASSERT_EQ(paginas.size(), relatorio.pageCount());
    int proxima = 1;
    for (int p = 0; p < paginas.size(); ++p) {
        SCOPED_TRACE(p + 1);
        // The PDF's text comes back with its blanks laid out anew.
        const QString pagina = paginas.at(p).simplified();
        for (const QString &esperado :
             {QStringLiteral("http://www.fabricante.example"), QStringLiteral("VUNTA - Vuntaria"),
              QStringLiteral("DUNO - Dunoval versão 1.1.5"),
              QStringLiteral("Erros ocorridos na crítica/importação dos dados da Fase 3"), QStringLiteral("Emissão: ") + QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")),
              QStringLiteral("Hora: "), QStringLiteral("Seqüencial"), QStringLiteral("Descrição do Erro")})
            EXPECT_TRUE(pagina.contains(esperado)) << esperado.toStdString();
        // Without a match the captured text is empty and the comparison fails, so a missing page
        // number is caught too.
        const QRegularExpressionMatch numero = QRegularExpression(QStringLiteral("Página: (\\d+)")).match(pagina);
        EXPECT_EQ(numero.captured(1), QString::number(p + 1));
        int imagens = 0;
        // Adds one for each real picture in the page header; an image item without a picture does
        // not count.
        for (const PageItem &item : relatorio.page(p).items)
            imagens += item.kind == PageItem::Kind::Image && item.band == BandKind::PageHeader && !item.image.isNull();
        EXPECT_EQ(imagens, 1) << "the logo";
        // The counter carries over from page to page and advances only when the next expected line
        // is found, so a missing line, or one on an earlier page than its predecessor, stops it
        // for good and the final value names the gap.
        while (proxima <= 250 && pagina.contains(QStringLiteral("Plano P%1: Linha").arg(proxima, 3, 10, QLatin1Char('0'))))
            ++proxima;
    }
    EXPECT_EQ(proxima, 251) << "every line, in order, on the pages";

    // The same lines as a sheet: both fields, no titles, named after the
    // window's empty caption.
    acao(janela, "actExportarExcel")->trigger();
    EXPECT_TRUE(TestPresenter::global().errorBoxes().isEmpty()) << TestPresenter::global().errorBoxes().join(' ').toStdString();
    ASSERT_EQ(TestPresenter::global().openedDocuments().size(), 1);
    // The export's file name is learned from the request to open the finished sheet, which the
    // presenter records instead of starting a program.
    const QString arquivo = TestPresenter::global().openedDocuments().first();
    const XlsxContents planilha(arquivo);
    QFile::remove(arquivo);
    EXPECT_EQ(planilha.sheetName(), QStringLiteral("Planilha1"));
    // 250 lines of two fields give 500 cells, from A1 to B250; a title row would have moved the
    // last one to B251.
    EXPECT_EQ(planilha.addresses().size(), 500);
    EXPECT_EQ(planilha.addresses().first(), QStringLiteral("A1"));
    EXPECT_EQ(planilha.addresses().last(), QStringLiteral("B250"));
    const auto numero = planilha.cell(QStringLiteral("A250"));
    ASSERT_TRUE(numero);
    // In the sheet's XML a cell of type n holds a number and one of type s a shared string, so the
    // line number must be stored as a number and not as text.
    EXPECT_EQ(numero->type, QStringLiteral("n"));
    EXPECT_EQ(numero->value, QStringLiteral("250"));
    const auto mensagem = planilha.cell(QStringLiteral("B1"));
    ASSERT_TRUE(mensagem);
    EXPECT_EQ(mensagem->type, QStringLiteral("s"));
    EXPECT_TRUE(mensagem->value.startsWith(QStringLiteral("Plano P001: Linha 001 de um erro")));
    // Columns count from 1 here: the messages in B are far longer than the numbers in A.
    EXPECT_GT(planilha.columnWidth(2), planilha.columnWidth(1)) << "widths fitted to the contents";
    // Neither printing nor exporting uses up the lines; closing the window is what empties them.
    EXPECT_EQ(janela.QuantidadeErros(), 250) << "the list is unchanged";
}
