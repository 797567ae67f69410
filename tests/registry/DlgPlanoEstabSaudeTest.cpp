/*
 * Drives the dialog that links plans to health establishments in bulk, from the rows stored in
 * SetUp() to the contents of RL_PLANO_ESTAB_SAUDE. Triggering its actions moves rows from the Disp
 * lists to the Sel lists, and actConfirmar then tries to link each selected plan to each selected
 * establishment. The tests compare the messages shown, the dialog's result and the links in the
 * table. One covers a selection with links that cannot be made, the other a single link and a
 * database failure.
 */
#include "DataGrid.h"
#include "JanelasEstabFixture.h"
#include "ModalDriver.h"
#include "UfrmDlgPlanoEstabSaude.h"
#include "UfrmErrosGenericos.h"

#include <QAction>
#include <QItemSelectionModel>
#include <QLabel>

namespace {

class DlgPlanoEstabSaude : public JanelasEstabFixture
{
protected:
    void SetUp() override
    {
        JanelasEstabFixture::SetUp();
        gravarPlanoValido(1, QStringLiteral("A"));
        gravarPlanoValido(2, QStringLiteral("B"));
        // Plan S is the one the dialog treats as having no hospital network, so it can never be
        // linked.
        gravarPlanoValido(3, QStringLiteral("S"), QStringLiteral("S"));
        gravarEstab(1, QStringLiteral("11222333000181"), QStringLiteral("Hospital Um"));
        // The letters in the number and the apostrophe in the name are deliberate test data: an
        // apostrophe would end an SQL string early if it were not escaped.
        gravarEstab(2, QStringLiteral("12ABC34501DE35"), QStringLiteral("Hospital D'Ávila"));
        gravarEstab(3, QStringLiteral("00000000000000"), QStringLiteral("Clínica Três"));
        // Plan 2 (B) is already linked to establishment 3, so linking this pair again must be
        // reported as an error.
        exec(QStringLiteral("INSERT INTO RL_PLANO_ESTAB_SAUDE VALUES (2, 3)"));
    }

    // The rows the user picks in the grid, as with Ctrl held.
    static void escolher(DataGrid *grade, const QList<int> &linhas)
    {
        for (int linha : linhas)
            grade->selectionModel()->select(grade->model()->index(linha, 0),
                                            QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    // Returns the text as displayed, mask included. It reads by bookmark and leaves the cursor
    // alone, because the actions under test work on the current row.
    static QStringList coluna(const ClientDataSet &cds, const char *campo)
    {
        QStringList textos;
        const int indice = cds.fieldByName(QLatin1String(campo)).index();
        for (int i = 0; i < cds.recordCount(); ++i)
            textos << cds.displayTextAt(cds.bookmarkAt(i), indice);
        return textos;
    }

    // Gives each link as plan and establishment, such as "2-3". The query sorts them, so the
    // comparison does not depend on the order of insertion.
    QStringList vinculos()
    {
        QStringList pares;
        conexao->AbrirConsulta(QStringLiteral("SELECT id_plano_antigo || '-' || id_estab_saude AS T FROM "
                                              "RL_PLANO_ESTAB_SAUDE ORDER BY 1"));
        for (; !conexao->qryGeneric.eof(); conexao->qryGeneric.next())
            pares << conexao->qryGeneric.asString(QStringLiteral("T"));
        return pares;
    }
};

} // namespace

TEST_F(DlgPlanoEstabSaude, LinksAMixedSelectionAndListsWhatItCouldNot)
{
    TfrmDlgPlanoEstabSaude dialogo;
    dialogo.show();
    EXPECT_EQ(dialogo.windowTitle(), QStringLiteral("Cadastramento de rede hospitalar em lote"));
    EXPECT_EQ(dialogo.actConfirmar->toolTip(),
              QStringLiteral("vincular os planos selecionados aos estabeleciomentos de saúde selecionados"));
    EXPECT_EQ(dialogo.grdPlanoDisp->columnTitle(0), QStringLiteral("Código"));
    EXPECT_EQ(dialogo.grdPlanoDisp->columnTitle(1), QStringLiteral("Nome"));
    EXPECT_EQ(dialogo.grdEstabDisp->columnTitle(0), QStringLiteral("CNPJ"));
    EXPECT_EQ(dialogo.grdEstabDisp->columnTitle(1), QStringLiteral("Razão Social"));
    EXPECT_EQ(coluna(dialogo.cdsPlanoDisp, "cd_plano_oper"), (QStringList{"A", "B", "S"}));
    EXPECT_EQ(coluna(dialogo.cdsEstabDisp, "cd_cnpj_estab_saude"),
              (QStringList{"11.222.333/0001-81", "12.ABC.345/01DE-35", "00.000.000/0000-00"}));

    // A plan without a network is refused when it is the current one.
    dialogo.cdsPlanoDisp.last();
    // No row has been picked in the grid, so the action takes the current one, which is plan S
    // after last().
    dialogo.actPlanoSelec->trigger();
    EXPECT_EQ(TestPresenter::global().messageTexts(),
              QStringList{QStringLiteral("O plano selecionado não pode ser vinculado a um estabelecimento de saúde pois "
                                         "não possui rede hospitalar")});
    EXPECT_EQ(dialogo.cdsPlanoSel.recordCount(), 0);

    // All of them go with "all", unchecked; one comes back.
    dialogo.actPlanoSelecAll->trigger();
    EXPECT_EQ(dialogo.cdsPlanoDisp.recordCount(), 0);
    EXPECT_EQ(coluna(dialogo.cdsPlanoSel, "cd_plano_oper"), (QStringList{"A", "B", "S"}));
    // Row 0 is plan A, the only one to go back.
    escolher(dialogo.grdPlanoSel, {0});
    dialogo.actPlanoUnSelec->trigger();
    EXPECT_EQ(coluna(dialogo.cdsPlanoSel, "cd_plano_oper"), (QStringList{"B", "S"}));
    dialogo.cdsPlanoDisp.first();
    // A plan chosen again joins the end of the list, hence B, S, A.
    dialogo.actPlanoSelec->trigger();
    EXPECT_EQ(coluna(dialogo.cdsPlanoSel, "cd_plano_oper"), (QStringList{"B", "S", "A"}));

    // Nothing is linked while no establishment is chosen.
    TestPresenter::global().reset();
    dialogo.actConfirmar->trigger();
    EXPECT_EQ(TestPresenter::global().messageTexts(),
              QStringList{QStringLiteral("Preencha as listas de Planos e de Estabelecimentos de Saúde selecionados para "
                                         "realizar o Cadastramento.")});
    EXPECT_EQ(TestPresenter::global().messages().first().type, MsgDlgType::Information);
    EXPECT_TRUE(dialogo.isVisible());
    EXPECT_EQ(dialogo.cdsPlanoSel.recordCount(), 3);

    // Rows 0 and 2 skip the one in the middle, which the "all" action then fetches.
    escolher(dialogo.grdEstabDisp, {0, 2});
    dialogo.actEstabSelec->trigger();
    EXPECT_EQ(coluna(dialogo.cdsEstabDisp, "nm_razao_social_estab_saude"), QStringList{"Hospital D'Ávila"});
    dialogo.actEstabSelecAll->trigger();
    EXPECT_EQ(dialogo.cdsEstabSel.recordCount(), 3);

    TestPresenter::global().reset();
    QStringList linhasErro;
    QString titulo;
    // Has to be set up before the confirmation, which opens the error window modally and does not
    // return until it is closed. The handler copies what it needs, since the window's contents are
    // not available afterwards.
    whenModal<TfrmErrosGenericos>([&](TfrmErrosGenericos *erros) {
        ClientDataSet &cds = erros->cdsErros;
        for (cds.first(); !cds.eof(); cds.next())
            linhasErro << cds.fieldByName(QStringLiteral("Mensagem")).asString();
        titulo = erros->findChild<QLabel *>(QStringLiteral("lblTitulo"))->text();
        erros->close();
    });
    dialogo.actConfirmar->trigger();
    // Three plans and three establishments make 9 pairs. Plan S takes away 3 but is reported just
    // once, and B with establishment 3 exists already: 9 - 3 - 1 = 5 links and 2 errors.
    EXPECT_EQ(TestPresenter::global().messageTexts(),
              QStringList{QStringLiteral("5 vínculos de rede hospitalar incluídos com sucesso.\r2 erros ocorridos.")});
    EXPECT_EQ(linhasErro,
              (QStringList{"O Estabelecimento de Saúde 00000000000000 - Clínica Três já está vinculado à rede do plano "
                           "B - Plano B",
                           "O plano S - Plano S não pode ser vinculado a estabelecimentos de saúde, pois não possui "
                           "rede hospitalar"}));
    EXPECT_EQ(titulo.trimmed(), QStringLiteral("Erros ocorridos no cadastramento da rede hospitalar"));
    EXPECT_EQ(dialogo.result(), QDialog::Accepted);
    EXPECT_FALSE(dialogo.isVisible());
    // The five new links and the one from SetUp().
    EXPECT_EQ(vinculos(), (QStringList{"1-1", "1-2", "1-3", "2-1", "2-2", "2-3"}));
    EXPECT_TRUE(TestPresenter::global().errorBoxes().isEmpty());
}

// The two halves use separate dialogs; the inner block destroys the first before the second is
// opened.
TEST_F(DlgPlanoEstabSaude, OneLinkIsCountedAndAFailureIsReportedInTheErrorBox)
{
    {
        TfrmDlgPlanoEstabSaude dialogo;
        dialogo.show();
        // Nothing is picked, so the first plan and the first establishment are taken, which gives
        // the link 1-1.
        dialogo.actPlanoSelec->trigger();
        dialogo.actEstabSelec->trigger();
        dialogo.actConfirmar->trigger();
        EXPECT_EQ(TestPresenter::global().messageTexts(),
                  QStringList{QStringLiteral("1 vínculos de rede hospitalar incluídos com sucesso.\rNenhum erro ocorrido.")});
        EXPECT_EQ(dialogo.result(), QDialog::Accepted);
        EXPECT_EQ(vinculos(), (QStringList{"1-1", "2-3"}));
    }

    TestPresenter::global().reset();
    TfrmDlgPlanoEstabSaude dialogo;
    dialogo.show();
    dialogo.actPlanoSelecAll->trigger();
    dialogo.actEstabSelecAll->trigger();
    // The table is dropped only after the dialog has opened and its lists are filled, so that the
    // failure strikes during the confirmation.
    exec(QStringLiteral("DROP TABLE RL_PLANO_ESTAB_SAUDE"));
    dialogo.actConfirmar->trigger();
    ASSERT_EQ(TestPresenter::global().errorBoxes().size(), 1);
    EXPECT_TRUE(TestPresenter::global().errorBoxes().first().startsWith(
        QStringLiteral("Não foi possível completar o processamento\r")));
    // The fixed opening has 43 characters, so a longer text shows that a detail of the failure
    // follows it.
    EXPECT_GT(TestPresenter::global().errorBoxes().first().size(), 45);
    EXPECT_TRUE(TestPresenter::global().messages().isEmpty());
    // Unlike refused links, which still end in Accepted, a failure closes the dialog as Rejected
    // and reports no count.
    EXPECT_EQ(dialogo.result(), QDialog::Rejected);
    EXPECT_FALSE(dialogo.isVisible());
}
