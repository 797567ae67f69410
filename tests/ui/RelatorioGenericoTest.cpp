/*
 * Checks the generic report from column layout to printed page, using the fixture's three plans. A
 * test gives the report a dataset and a column list, calls MontarColunas, and goes on to
 * Visualizar only if the columns fit. The fixture's handler captures the prepared pages, and the
 * checks run on those after the report object is gone. Refusals are read from TestPresenter
 * instead, as a warning when the columns are too wide and as an error box when the setup is
 * incomplete.
 */
#include "QtPrinters.h"
#include "RelatorioGenericoFixture.h"
#include "TratamentoErros.h"
#include "UqrpRelatorioGenerico.h"

#include <QRegularExpression>

namespace {

using RelatorioGenerico = RelatorioGenericoTeste;

// One layout case. An empty esperadas does double duty: it means MontarColunas must return false
// and that no preview may appear.
struct CasoLargura
{
    const char *nome;
    QList<ColunaRelatorio> colunas;
    QPageLayout::Orientation orientacao;
    // Left edge and width of each printed column, in design pixels; none when too wide.
    std::vector<std::pair<int, int>> esperadas;
};

// Dataset field names, which must match the ones the fixture defines.
const QString Codigo = QStringLiteral("cd_plano_oper");
const QString Nome = QStringLiteral("nm_comercial_plano");
const QString Observacao = QStringLiteral("ds_observacao");

} // namespace

TEST_F(RelatorioGenerico, ColumnsAreNinePixelsACharacterTwoApartAndMustFitThePage)
{
    // Widths follow from the field sizes: 60 characters give 540 pixels and 20 give 180. With the
    // gap of 2 that is 540 + 2 + 180 = 722, too wide for the 718 of portrait but not for
    // landscape. The second column starts at 542, the first width plus the gap. The long title has
    // 28 characters, so 28 * 9 = 252 beats the field's own 180.
    const CasoLargura casos[] = {
        {"name and code in portrait exceed 718 pixels",
         {{QStringLiteral("Nome do Plano"), Nome}, {QStringLiteral("Código"), Codigo}},
         QPageLayout::Portrait, {}},
        {"name and code fit in landscape",
         {{QStringLiteral("Nome do Plano"), Nome}, {QStringLiteral("Código"), Codigo}},
         QPageLayout::Landscape, {{0, 540}, {542, 180}}},
        {"a memo of display width 10 takes 150",
         {{QStringLiteral("Código"), Codigo}, {QStringLiteral("Obs"), Observacao}},
         QPageLayout::Portrait, {{0, 180}, {182, 150}}},
        {"a title longer than the width sets it",
         {{QStringLiteral("Código do plano na operadora"), Codigo}},
         QPageLayout::Portrait, {{0, 252}}},
        {"an unmarked column takes no room",
         {{QStringLiteral("Código"), Codigo, false}, {QStringLiteral("Nome do Plano"), Nome}},
         QPageLayout::Portrait, {{0, 540}}},
    };
    for (const CasoLargura &caso : casos) {
        SCOPED_TRACE(caso.nome);
        // The cases share one fixture, so messages and previews of the previous case must go
        // before the counts below mean anything.
        TestPresenter::global().reset();
        previas.clear();
        {
            TqrpRelatorioGenerico relatorio;
            relatorio.DefinirDataSet(&planos);
            relatorio.ListaCampos = caso.colunas;
            relatorio.Orientacao = caso.orientacao;
            const bool cabe = relatorio.MontarColunas();
            ASSERT_EQ(cabe, !caso.esperadas.empty());
            // The second call must give the same answer without laying the columns out again. In
            // the refused case the single message expected below also proves that the warning is
            // not repeated.
            EXPECT_EQ(relatorio.MontarColunas(), cabe); // once only
            if (cabe)
                relatorio.Visualizar();
        }
        // A refused layout shows one warning with only an OK button, and nothing reaches the
        // preview.
        if (caso.esperadas.empty()) {
            ASSERT_EQ(TestPresenter::global().messages().size(), 1);
            EXPECT_EQ(TestPresenter::global().messages().at(0).text, avisoLargura());
            EXPECT_EQ(TestPresenter::global().messages().at(0).type, MsgDlgType::Warning);
            EXPECT_EQ(TestPresenter::global().messages().at(0).buttons, MsgDlgButtons(MsgDlgBtn::Ok));
            EXPECT_TRUE(previas.empty());
            continue;
        }
        EXPECT_TRUE(TestPresenter::global().messages().isEmpty());
        ASSERT_EQ(previas.size(), 1u);
        EXPECT_EQ(previas[0]->orientation, caso.orientacao);
        // Column titles stand in for the columns here, as their rectangles carry the left edge and
        // width being tested.
        const auto titulos = itens(*previas[0], BandKind::ColumnHeader, PageItem::Kind::Text);
        ASSERT_EQ(titulos.size(), caso.esperadas.size());
        for (size_t i = 0; i < titulos.size(); ++i) {
            // Page positions include the 10 mm left margin, while the expected edges count from
            // the first column, so the margin comes off before converting.
            EXPECT_EQ(pixels(titulos[i].rect.left() - 10), caso.esperadas[i].first) << i;
            EXPECT_EQ(pixels(titulos[i].rect.width()), caso.esperadas[i].second) << i;
        }
    }
}

TEST_F(RelatorioGenerico, AMissingColumnListOrDatasetIsAConfigurationError)
{
    const struct
    {
        bool comLista;
        bool comDados;
        const char *mensagem;
    } casos[] = {
        {false, true, "Informe o CheckListBox com os Fields"},
        {true, false, "Informe o DataSet"},
    };
    for (const auto &caso : casos) {
        TestPresenter::global().reset();
        TqrpRelatorioGenerico relatorio;
        if (caso.comLista)
            relatorio.ListaCampos = QList<ColunaRelatorio>{};
        if (caso.comDados)
            relatorio.DefinirDataSet(&planos);
        // The call goes through ExecutarAcao because the test looks for the failure as an error
        // box in the presenter, not as an exception. Comparing the whole list also rules out a
        // second box.
        ExecutarAcao([&] { relatorio.MontarColunas(); });
        EXPECT_EQ(TestPresenter::global().errorBoxes(), QStringList{QString::fromUtf8(caso.mensagem)});
    }
}

TEST_F(RelatorioGenerico, PrintsTitlesPagesRowsTheCountAndTheSystemName)
{
    const struct
    {
        bool separadores;
    } casos[] = {{true}, {false}};
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.separadores ? "with separators" : "without separators");
        previas.clear();
        // The code column keeps its 180 pixels, so the two columns need 180 + 2 + 135 = 317 and
        // fit in portrait.
        planos.fieldByName(Nome).setDisplayWidth(15); // 135 pixels: the long name wraps
        {
            TqrpRelatorioGenerico relatorio;
            relatorio.DefinirDataSet(&planos);
            relatorio.Titulo = QStringLiteral("ZIV - Zivalta");
            relatorio.Subtitulo = QStringLiteral("Planos Antigos");
            relatorio.NomeSistema = QStringLiteral("DUNO - Dunoval");
            // Lines and alternating colours are switched together, so the two cases cover both on
            // and both off, not one without the other.
            relatorio.SeparadorLinha = caso.separadores;
            relatorio.SeparadorCor = caso.separadores;
            relatorio.ListaCampos = QList<ColunaRelatorio>{{QStringLiteral("Código"), Codigo},
                                                          {QStringLiteral("Nome"), Nome}};
            ASSERT_TRUE(relatorio.MontarColunas());
            relatorio.Visualizar();
        }
        ASSERT_EQ(previas.size(), 1u);
        const PreparedReport &r = *previas[0];
        ASSERT_EQ(r.pageCount(), 1);
        EXPECT_EQ(r.title, QStringLiteral("ZIV - Zivalta"));
        EXPECT_EQ(r.orientation, QPageLayout::Portrait);

        const auto cabecalho = itens(r, BandKind::PageHeader, PageItem::Kind::Text);
        // Header items come in layout order: title, subtitle, page number, date and time. The
        // checks below rely on these indexes.
        ASSERT_EQ(cabecalho.size(), 4u);
        EXPECT_EQ(r.textOf(cabecalho[0], 0), QStringLiteral("ZIV - Zivalta"));
        EXPECT_TRUE(cabecalho[0].font.bold && !cabecalho[0].font.italic);
        EXPECT_EQ(r.textOf(cabecalho[1], 0), QStringLiteral("Planos Antigos"));
        EXPECT_TRUE(cabecalho[1].font.bold && cabecalho[1].font.italic);
        EXPECT_GT(cabecalho[1].rect.top(), cabecalho[0].rect.top());
        // Page indexes start at 0 but the printed number starts at 1, hence index 0 giving page 1.
        EXPECT_EQ(r.textOf(cabecalho[2], 0), QStringLiteral("Página: 1"));
        // Only the shape of the date and time can be checked, since the value depends on when the
        // test runs.
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^Data/Hora: \\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d$"))
                        .match(r.textOf(cabecalho[3], 0)).hasMatch())
            << r.textOf(cabecalho[3], 0).toStdString();
        for (const PageItem &direita : {cabecalho[2], cabecalho[3]}) {
            EXPECT_TRUE(direita.flags & Qt::AlignRight);
            // Positions are in millimetres; both right-aligned texts must end at 200.
            EXPECT_NEAR(direita.rect.right(), 200, 0.01);
        }

        const auto titulos = itens(r, BandKind::ColumnHeader, PageItem::Kind::Text);
        ASSERT_EQ(titulos.size(), 2u);
        EXPECT_EQ(titulos[0].text, QStringLiteral("Código"));
        EXPECT_TRUE(titulos[0].font.bold && titulos[1].font.bold);

        // One text per column and row; the long name wraps and makes its row taller.
        const auto textos = itens(r, BandKind::Detail, PageItem::Kind::Text);
        // Three rows of two columns give six texts, with row r and column c at index 2 * r + c. So
        // 1 is the first name, 3 the long second name and 4 the code of the third row.
        ASSERT_EQ(textos.size(), 6u);
        EXPECT_EQ(textos[3].text, QStringLiteral("Plano Prata com um nome comprido que não cabe numa linha"));
        EXPECT_TRUE(textos[3].flags & Qt::TextWordWrap);
        // A factor of 1.8 asks for about two lines of text without depending on exact font
        // metrics. The next check makes sure the third row was pushed down by the taller one
        // instead of overlapping it.
        EXPECT_GT(textos[3].rect.height(), 1.8 * textos[1].rect.height());
        EXPECT_GE(textos[4].rect.top(), textos[3].rect.bottom());

        const auto linhas = itens(r, BandKind::Detail, PageItem::Kind::Rule);
        const auto fundos = itens(r, BandKind::Detail, PageItem::Kind::Box);
        // With separators on, a row leaves one line and one background box. The colours alternate
        // grey, white, grey.
        if (caso.separadores) {
            ASSERT_EQ(linhas.size(), 3u);
            ASSERT_EQ(fundos.size(), 3u);
            // 15329769 is 233 * 65536 + 233 * 256 + 233, so all three colour channels are 233.
            EXPECT_EQ(fundos[0].fill, QColor(233, 233, 233)); // 15329769: the first row is grey
            EXPECT_EQ(fundos[1].fill, QColor(Qt::white));
            EXPECT_EQ(fundos[2].fill, QColor(233, 233, 233));
            for (size_t i = 0; i < 3; ++i) {
                EXPECT_EQ(linhas[i].row, int(i));
                // The line may differ from the bottom of the box by up to its own thickness, which
                // allows for the row's height varying with wrapped text.
                EXPECT_NEAR(linhas[i].rect.top(), fundos[i].rect.bottom(), linhas[i].lineWidth); // along its bottom
            }
        } else {
            // Switched off, the items must be absent altogether, not merely drawn in white.
            EXPECT_TRUE(linhas.empty());
            EXPECT_TRUE(fundos.empty());
        }

        const auto resumo = itens(r, BandKind::Summary, PageItem::Kind::Text);
        ASSERT_EQ(resumo.size(), 1u);
        // The count is of dataset rows, so the wrapped name still counts once.
        EXPECT_EQ(resumo[0].text, QStringLiteral("3 registro(s)"));
        EXPECT_TRUE(resumo[0].font.bold);
        const auto rodape = itens(r, BandKind::PageFooter, PageItem::Kind::Text);
        ASSERT_EQ(rodape.size(), 1u);
        EXPECT_EQ(rodape[0].text, QStringLiteral("DUNO - Dunoval"));
        EXPECT_TRUE(rodape[0].font.bold);
    }
}
