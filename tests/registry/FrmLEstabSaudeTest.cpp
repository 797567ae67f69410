/*
 * Opens the list of health establishments over rows stored by the fixture and checks its contents,
 * its layout and what its filter finds. Rows have to be stored before the window is created,
 * because its constructor already cleans some of them and the list is loaded from the result. The
 * checks read the window's dataset as display text, so sorting, lookups and formatting are tested
 * together. The filter tests set the frame's controls, trigger the filter action and read the same
 * dataset again.
 */
#include "CaixaData.h"
#include "DataGrid.h"
#include "JanelasEstabFixture.h"
#include "UFrameFiltro.h"
#include "UfrmLEstabSaude.h"

#include <QAction>
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>

namespace {

class FrmLEstabSaude : public JanelasEstabFixture
{
protected:
    // The column's text in every row of the list, in the list's order.
    static QStringList coluna(const ClientDataSet &cds, const char *campo)
    {
        // Rows are read by bookmark and not by stepping through the list, so the window's current
        // row stays where it is. The text is the formatted one, with punctuation in a CNPJ and a
        // blank for a NULL date.
        QStringList textos;
        const int indice = cds.fieldByName(QLatin1String(campo)).index();
        for (int i = 0; i < cds.recordCount(); ++i)
            textos << cds.displayTextAt(cds.bookmarkAt(i), indice);
        return textos;
    }
};

} // namespace

// Three establishments cover both link types, a CNPJ with letters, one made of zeros, and contract
// dates that are real or zero.
TEST_F(FrmLEstabSaude, ShowsTheEstablishmentsWithTheirMunicipalityAndEmptiesZeroContractDates)
{
    // The contract date 1899-12-30 here and the 0 in the next row are two forms of a zero date.
    // The third row has a real date that must survive.
    gravarEstab(1, QStringLiteral("11222333000181"), QStringLiteral("Hospital Zeta"), 2000, QStringLiteral("2004-06-15"),
                QStringLiteral("1899-12-30"), QStringLiteral("D"));
    gravarEstab(2, QStringLiteral("12ABC34501DE35"), QStringLiteral("Clínica Alfa"), 1000, {}, 0);
    gravarEstab(3, QStringLiteral("00000000000000"), QStringLiteral("Beta"), 2000, {}, QStringLiteral("2003-02-01"),
                QStringLiteral("I"));

    QPointer<TfrmLEstabSaude> janela = new TfrmLEstabSaude;
    // Counted before show, so it is the constructor that turned the two zero dates into NULL.
    EXPECT_EQ(contar(QStringLiteral("SELECT count(*) AS N FROM TB_ESTAB_SAUDE WHERE dt_contrato_oper IS NULL")), 2);
    janela->show();
    EXPECT_EQ(janela->windowTitle(), QStringLiteral("Estabelecimentos de Saúde"));
    EXPECT_EQ(janela->objectName(), QStringLiteral("frmLEstabSaude"));
    ClientDataSet &cds = janela->cdsLista;
    EXPECT_EQ(janela->lblQuantidade->text(), QStringLiteral("3 registros"));
    EXPECT_EQ(janela->FrameFiltro1->CampoAtual(), QStringLiteral("nm_razao_social_estab_saude"));
    // The index is named after the field it sorts by, the same field the filter starts on.
    EXPECT_EQ(cds.indexName(), QStringLiteral("Idxnm_razao_social_estab_saude"));

    // The titles in their expected order, with the narrowest width allowed for each before
    // scaling.
    const struct
    {
        const char *titulo;
        int largura;
    } colunas[] = {{"CNPJ", 110},
                   {"Razão Social", 200},
                   {"Município", 150},
                   {"UF", 40},
                   {"CNES", 50},
                   {"Tipo de vínculo", 111},
                   {"Data de início do serviço", 164},
                   {"Tipo de contratação", 144},
                   {"Data do contrato", 124}};
    DataGrid *grade = janela->RxDBGridLista;
    ASSERT_EQ(grade->gridColumnCount(), 9);
    // The widths grow with the font and never cut a title or a CNPJ.
    const double escala = qMax(1.0, grade->fontMetrics().averageCharWidth() / 6.0);
    // Titles are measured in bold, which usually takes more room, so they still fit if the header
    // is drawn that way.
    QFont negrito = grade->horizontalHeader()->font();
    negrito.setBold(true);
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(grade->columnTitle(i), QString::fromUtf8(colunas[i].titulo));
        EXPECT_GE(grade->columnWidth(i), qRound(colunas[i].largura * escala)) << colunas[i].titulo;
        EXPECT_GT(grade->columnWidth(i), QFontMetrics(negrito).horizontalAdvance(grade->columnTitle(i)))
            << colunas[i].titulo;
    }
    // The sample has letters, which can be wider than digits.
    EXPECT_GT(grade->columnWidth(0), grade->fontMetrics().horizontalAdvance(QStringLiteral("12.ABC.345/01DE-35")));
    EXPECT_GT(grade->columnWidth(6), grade->fontMetrics().horizontalAdvance(QStringLiteral("28/12/2000")));

    // Sorted by name the ids run 3, 2, 1, and the expectations below follow that order.
    EXPECT_EQ(coluna(cds, "nm_razao_social_estab_saude"),
              (QStringList{"Beta", "Clínica Alfa", "Hospital Zeta"}));
    EXPECT_EQ(coluna(cds, "cd_cnpj_estab_saude"),
              (QStringList{"00.000.000/0000-00", "12.ABC.345/01DE-35", "11.222.333/0001-81"}));
    EXPECT_EQ(coluna(cds, "nomemunicipio"), (QStringList{"São Paulo", "São Paulo", "São Paulo"}));
    EXPECT_EQ(coluna(cds, "uf"), (QStringList{"SP", "SP", "SP"}));
    EXPECT_EQ(coluna(cds, "LkpTipoEstabSaude"), (QStringList{"Contratualizado", "Próprio", "Contratualizado"}));
    EXPECT_EQ(coluna(cds, "LkpContrato"), (QStringList{"Indireta", "", "Direta"}));
    EXPECT_EQ(coluna(cds, "dt_vinculo_oper"), (QStringList{"", "", "15/06/2004"}));
    EXPECT_EQ(coluna(cds, "dt_contrato_oper"), (QStringList{"01/02/2003", "", ""}));

    // Leaving closes the state and municipality lists the window used.
    dmMunicipio->cdsUF.open();
    dmMunicipio->cdsLkpMunicipios.open();
    janela->close();
    // A deferred deletion normally waits for the event loop, which is not running here, so it is
    // delivered explicitly. The QPointer then turns null if the window really deleted itself.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(janela.isNull());
    EXPECT_FALSE(dmMunicipio->cdsUF.isActive());
    EXPECT_FALSE(dmMunicipio->cdsLkpMunicipios.isActive());
    EXPECT_TRUE(TestPresenter::global().messages().isEmpty());
}

// The dates sit on both ends of the range and one day outside each end, so an exclusive comparison
// or a slip of one day would change the result. The row without a date must not match.
TEST_F(FrmLEstabSaude, FiltersTheServiceStartByDateRange)
{
    gravarEstab(1, QStringLiteral("11222333000181"), QStringLiteral("Antes"), 1000, QStringLiteral("2003-12-31"));
    gravarEstab(2, QStringLiteral("11222333000262"), QStringLiteral("Primeiro dia"), 1000, QStringLiteral("2004-01-01"));
    gravarEstab(3, QStringLiteral("11222333000343"), QStringLiteral("Último dia"), 1000, QStringLiteral("2004-12-31"));
    gravarEstab(4, QStringLiteral("11222333000424"), QStringLiteral("Depois"), 1000, QStringLiteral("2005-01-01"));
    gravarEstab(5, QStringLiteral("11222333000505"), QStringLiteral("Sem data"), 1000);

    QPointer<TfrmLEstabSaude> janela = new TfrmLEstabSaude;
    janela->show();
    TFrameFiltro *filtro = janela->FrameFiltro1;
    filtro->SelecionarCampo(QStringLiteral("dt_vinculo_oper"));
    filtro->findChild<CaixaData *>(QStringLiteral("DtEdtInicial"))->DefinirData(QDate(2004, 1, 1));
    filtro->findChild<CaixaData *>(QStringLiteral("DtEdtFinal"))->DefinirData(QDate(2004, 12, 31));
    janela->actFiltroExec->trigger();
    // The dates are written year first, so even compared as text they sort by time. BETWEEN
    // includes both ends.
    EXPECT_TRUE(janela->cdsLista.commandText().endsWith(
        QStringLiteral("WHERE dt_vinculo_oper BETWEEN '2004-01-01' AND '2004-12-31'")))
        << janela->cdsLista.commandText().toStdString();
    EXPECT_EQ(coluna(janela->cdsLista, "nm_razao_social_estab_saude"), (QStringList{"Primeiro dia", "Último dia"}));
    EXPECT_TRUE(TestPresenter::global().messages().isEmpty());
    EXPECT_TRUE(TestPresenter::global().errorBoxes().isEmpty());
}

// Characters with a meaning in SQL or LIKE, such as the apostrophe and the percent sign, must
// count as plain text, and upper and lower case must match even for accented and Cyrillic letters.
TEST_F(FrmLEstabSaude, TypedTextIsFoundExactly)
{
    const QStringList nomes{"Hospital D'Ávila", "Clínica 100% Saúde", "Casa_de_Saúde", "Casa de Saúde",
                            "Больница Москва", "Hospital X' OR '1'='1"};
    // Ids start at 1, while the CNPJ is padded from i to stay 14 characters long and different per
    // row: i = 2 gives 11222333000002.
    for (int i = 0; i < nomes.size(); ++i)
        gravarEstab(i + 1, QStringLiteral("1122233300%1").arg(i, 4, 10, QLatin1Char('0')), nomes[i]);

    QPointer<TfrmLEstabSaude> janela = new TfrmLEstabSaude;
    janela->show();
    TFrameFiltro *filtro = janela->FrameFiltro1;
    const struct
    {
        const char *digitado;
        // When false the typed text has to begin the name; when true it may stand anywhere in it,
        // as 100% s does.
        bool qualquerParte;
        QStringList esperados;
    } casos[] = {
        {"hospital d'ávila", false, {"Hospital D'Ávila"}},
        {"100% s", true, {"Clínica 100% Saúde"}},
        {"больница", false, {"Больница Москва"}},
        {"x' or '1'='1", true, {"Hospital X' OR '1'='1"}},
    };
    // The cases share one window, so each new filter must replace the one before it. If they added
    // up, the second case would find nothing.
    for (const auto &caso : casos) {
        filtro->SelecionarCampo(QStringLiteral("nm_razao_social_estab_saude"));
        filtro->EdtString->setText(QString::fromUtf8(caso.digitado));
        filtro->ChcBxQualquerParte->setChecked(caso.qualquerParte);
        janela->actFiltroExec->trigger();
        EXPECT_EQ(coluna(janela->cdsLista, "nm_razao_social_estab_saude"), caso.esperados) << caso.digitado;
    }
    // Searching must leave the table as it was, whatever was typed.
    EXPECT_EQ(contar(QStringLiteral("SELECT count(*) AS N FROM TB_ESTAB_SAUDE")), nomes.size());
}
