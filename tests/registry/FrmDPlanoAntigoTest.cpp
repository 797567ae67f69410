/*
 * Drives the old plan window, its small editors for clauses, age bands and exclusions, the plan
 * list and the batch dialog as a user would, then compares the stored rows. Windows open through
 * naJanela or abrirNaJanela, whose lambda acts as the user and closes the window; editors are
 * nested inside the plan window's lambda. While a plan is open its data lives in the datasets of
 * the shared dmPlanoAntigo, which the tests read to see a choice take effect before saving.
 * Whether the database changes depends on confirming, so several tests cancel and then count rows.
 */
#include "DataGrid.h"
#include "JanelasPlanoFixture.h"
#include "UfrmDClaImpFinanc.h"
#include "UfrmDExcCobertura.h"
#include "UfrmDFaixaEtaria.h"
#include "UfrmDlgPlanoEstabSaude.h"
#include "UfrmDlgRelatorioPlanoAntigo.h"
#include "UFrameFiltro.h"
#include "UfrmLPlanoAntigo.h"
#include "ui_UfrmDClaImpFinanc.h"
#include "ui_UfrmDExcCobertura.h"
#include "ui_UfrmDFaixaEtaria.h"

#include <QButtonGroup>
#include <QLabel>
#include <QPointer>
#include <QRadioButton>

namespace {

// Adds the steps that the long tests repeat: reading a table as one string, and filling in a
// clause or an age band through its editor.
class FrmDPlanoAntigo : public JanelasPlanoFixture
{
protected:
    // One row per line, columns joined with "|", in a stable order.
    QString linhas(const QString &colunas, const QString &tabela, const QString &ordem)
    {
        // Two bands come back as "1|0|17|0;1|18|99|305". The caller builds the columns with SQL
        // concatenation, so a column that may be NULL needs a COALESCE or the whole line becomes
        // NULL.
        return juntar(QStringLiteral("SELECT %1 AS L FROM %2 ORDER BY %3").arg(colunas, tabela, ordem),
                      QStringLiteral(";"));
    }

    void novaClausulaImpacto(TfrmDPlanoAntigo *w, int tipo, const QString &clausula)
    {
        // Must be called while the plan window is open, as the editor belongs to one of its
        // actions. The type given here ends up in id_tipo_clau_impa_financ.
        naJanela<TfrmDClaImpFinanc>(w->actClaImpFinancNovo, [&](TfrmDClaImpFinanc *e) {
            EXPECT_EQ(e->windowTitle(), QStringLiteral("Cláusulas de impacto financeiro [Novo]"));
            digitar(e->ui->memClausula, clausula);
            escolher(e->ui->cmbTipo, tipo);
            e->actConfirmar->trigger();
        });
    }

    void novaFaixa(TfrmDPlanoAntigo *w, const QString &inicialEsperada, const QString &final, const QString &percentual)
    {
        // The first age is expected, not typed: the editor proposes it from the bands already
        // there. An empty percentage leaves its box untouched, as for the band that starts at
        // zero.
        naJanela<TfrmDFaixaEtaria>(w->actFaixaNovo, [&](TfrmDFaixaEtaria *e) {
            EXPECT_EQ(e->ui->edtIdadeInicial->text(), inicialEsperada);
            digitar(e->ui->edtIdadeFinal, final);
            if (!percentual.isEmpty())
                digitar(e->ui->edtReajuste, percentual);
            e->actConfirmar->trigger();
        });
    }
};

} // namespace

// Fills in a whole plan by hand and checks each table it is written to. The values typed here
// reappear in the expected strings after the window closes.
TEST_F(FrmDPlanoAntigo, APlanTypedFromScratchIsWrittenWithItsClausesBandsAndNetwork)
{
    gravarEstabelecimentos(4);
    QPointer<TfrmLPlanoAntigo> lista = new TfrmLPlanoAntigo;
    lista->show();

    naJanela<TfrmDPlanoAntigo>(lista->actNovo, [&](TfrmDPlanoAntigo *w) {
        Ui::frmDPlanoAntigo *ui = w->ui.get();
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Plano Antigo [Novo]"));
        EXPECT_EQ(ui->lblOperadora->text(),
                  QStringLiteral("Operadora:  12345-6 - Operadora Demonstração de Planos de Saúde Ltda  (11.222.333/0001-81) "));
        EXPECT_EQ(ui->pgcPlanoAntigo->currentWidget(), ui->tbsEconomicoFinanc);
        EXPECT_EQ(ui->pgcEconomicFinanc->currentWidget(), ui->tbsDiversos);
        // A new plan has no answer about its network yet, which differs from answering no.
        EXPECT_FALSE(ui->rbRedeSim->isChecked() || ui->rbRedeNao->isChecked());
        // Nothing chosen yet: no clause, so every transcription is locked.
        EXPECT_TRUE(ui->memReajuste->isReadOnly());

        digitar(ui->DBEdtCodigo, QStringLiteral("OURO-1 X"));
        EXPECT_EQ(ui->DBEdtCodigo->text(), QStringLiteral("OURO1X")) << "only letters and digits are typed";
        // The blanks around the name are typed on purpose; the stored name is expected without
        // them.
        digitar(ui->DBEdtNome, QStringLiteral("  Plano Ouro  "));
        escolher(ui->cmbSegmentacao, 2);
        escolher(ui->cmbAbrangencia, 1);
        escolher(ui->cmbContratacao, 2);
        escolher(ui->cmbModFinanc, 1);
        // Month and year are typed as 07/1998 but stored year first, as 199807, so that comparing
        // two stored values follows the calendar.
        digitar(ui->mskInicio, QStringLiteral("071998"));
        digitar(ui->mskTermino, QStringLiteral("121998"));
        ui->LG_FM_FRANQUIA->click();
        // The stored flag runs opposite to the button: having a network writes N to
        // lg_plano_reembolso, and having none writes S.
        ui->rbRedeSim->click();
        EXPECT_TRUE(ui->pgcPlanoAntigo->isTabVisible(ui->pgcPlanoAntigo->indexOf(ui->tbsRedeHosp)));

        // The clause type has to come first: it opens the index combo and unlocks the
        // transcription, which starts out read-only.
        escolher(ui->cmbTipoReajuste, 1);
        EXPECT_TRUE(ui->cmbIndiceReajuste->isEnabled());
        // Takes whatever entry is first instead of a fixed id. The expected row looks the same id
        // up as the first description in alphabetical order.
        escolher(ui->cmbIndiceReajuste, ui->cmbIndiceReajuste->itemData(0));
        digitar(ui->memReajuste, QStringLiteral("Reajuste anual"));
        escolher(ui->cmbTipoRescisao, 0);
        // This choice also brings up the age-band page, which the two bands below are entered on.
        escolher(ui->cmbTipoFaixaEtaria, 1);
        digitar(ui->memFaixaEtaria, QStringLiteral("Faixas com percentuais"));

        novaClausulaImpacto(w, 1, QStringLiteral("Carencia de 180 dias"));
        novaClausulaImpacto(w, 5, QStringLiteral("Franquia de 10 reais"));
        EXPECT_EQ(ui->grdClaImpFinanc->model()->rowCount(), 2);

        ui->pgcEconomicFinanc->setCurrentWidget(ui->tbsFaixaEtaria);
        novaFaixa(w, QStringLiteral("0"), QStringLiteral("17"), QString());
        // The proposed first age is the previous final age plus one, 17 + 1 = 18. The comma is the
        // decimal separator, so 30,5 is read back as 305 once multiplied by ten.
        novaFaixa(w, QStringLiteral("18"), QStringLiteral("99"), QStringLiteral("30,5"));

        ui->pgcPlanoAntigo->setCurrentWidget(ui->tbsAssistencial);
        ui->pgcAssistencial->setCurrentWidget(ui->tbsExcCobert);
        // The editor opens while the plan window is still modal. Its exclusion goes into the
        // plan's grid first and reaches the database with the plan.
        naJanela<TfrmDExcCobertura>(w->actExcCobertNovo, [&](TfrmDExcCobertura *e) {
            escolherTexto(e->ui->lkpTipoExclusao, QStringLiteral("Total"));
            escolherTexto(e->ui->cmbItemExclusao, QStringLiteral("Exames laboratoriais"));
            e->actConfirmar->trigger();
        });
        EXPECT_EQ(ui->grdExcCobert->model()->rowCount(), 1);

        ui->pgcPlanoAntigo->setCurrentWidget(ui->tbsRedeHosp);
        DataGrid *disponiveis = ui->grdEntidadesDisponiveis;
        ASSERT_EQ(disponiveis->model()->rowCount(), 4);
        // Rows 0, 1 and 3 are added to the selection one by one, leaving a gap at row 2. The
        // stored links 1, 2 and 4 then show that the selected rows were moved, not simply the
        // first three.
        disponiveis->selectionModel()->select(disponiveis->model()->index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        disponiveis->selectionModel()->select(disponiveis->model()->index(1, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        disponiveis->selectionModel()->select(disponiveis->model()->index(3, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        w->actEstabSelec->trigger();
        EXPECT_EQ(ui->grdRedeHospitalar->model()->rowCount(), 3);
        EXPECT_EQ(disponiveis->model()->rowCount(), 1);
        EXPECT_EQ(ui->grdRedeHospitalar->model()->index(0, 0).data().toString(), QStringLiteral("11.222.333/0001-81"));

        // One confirmation writes the plan and the rows gathered in its grids.
        w->actConfirmar->trigger();
    });

    // The rescission clause of type 0 has no transcription, hence its COALESCE. The index id is
    // not fixed, so it is looked up and put in for %1.
    EXPECT_EQ(linhas(QStringLiteral("id_plano_antigo || '|' || nr_reg_oper || '|' || cd_plano_oper || '|' || nm_comercial_plano || '|' || "
                                    "id_tipo_segm || '|' || id_tipo_abran || '|' || id_tipo_contr || '|' || id_tipo_moda_financ || '|' || "
                                    "dt_inic_comerc || '|' || dt_fim_comerc || '|' || lg_plano_reembolso || '|' || lg_novo || '|' || "
                                    "lg_fm_franquia || '|' || lg_fm_coparticipacao || '|' || id_tipo_clau_reaj || '|' || "
                                    "id_indice_reajuste || '|' || de_clau_reaj || '|' || id_tipo_clau_reci || '|' || "
                                    "COALESCE(CAST(de_clau_reci AS TEXT), '-') || '|' || id_tipo_clau_faix_etaria || '|' || de_clau_faix_etaria"),
                     QStringLiteral("TB_PLANO_ANTIGO"), QStringLiteral("id_plano_antigo")),
              QStringLiteral("1|123456|OURO1X|Plano Ouro|2|1|2|1|199807|199812|N|S|S|N|1|%1|Reajuste anual|0|-|1|"
                             "Faixas com percentuais")
                  .arg(texto(QStringLiteral("SELECT id_indice_reajuste AS T FROM ta_indice_reajuste ORDER BY de_indice_reajuste LIMIT 1"))));
    EXPECT_EQ(linhas(QStringLiteral("id_plano_antigo || '|' || id_tipo_clau_impa_financ || '|' || de_clau_financ"),
                     QStringLiteral("TB_CLAUSULA_IMPAC_FINANC"), QStringLiteral("id_clau_impa_financ")),
              QStringLiteral("1|1|Carencia de 180 dias;1|5|Franquia de 10 reais"));
    // The percentages in tenths: a whole number reads the same on every engine.
    EXPECT_EQ(linhas(QStringLiteral("id_plano_antigo || '|' || nr_idade_inicial || '|' || nr_idade_final || '|' || "
                                    "CAST(pc_reajuste * 10 AS INTEGER)"),
                     QStringLiteral("TB_FAIXA_ETARIA"), QStringLiteral("nr_idade_inicial")),
              QStringLiteral("1|0|17|0;1|18|99|305"));
    // The two last numbers come from the texts Total and Exames laboratoriais picked in the
    // editor.
    EXPECT_EQ(linhas(QStringLiteral("id_excl_cobertura || '|' || id_plano_antigo || '|' || id_tipo_excl_cobert || '|' || "
                                    "id_item_excl_cobert"),
                     QStringLiteral("TB_EXCLUSAO_COBERTURA"), QStringLiteral("id_excl_cobertura")),
              QStringLiteral("1|1|1|2"));
    EXPECT_EQ(linhas(QStringLiteral("id_plano_antigo || '|' || id_estab_saude"), QStringLiteral("RL_PLANO_ESTAB_SAUDE"),
                     QStringLiteral("id_estab_saude")),
              QStringLiteral("1|1;1|2;1|4"));
    // The list is held by a QPointer, which turns null if the window is destroyed; this is checked
    // before the list is used again.
    ASSERT_TRUE(lista);
    EXPECT_EQ(lista->cdsLista.fieldByName(QStringLiteral("cd_plano_oper")).asString(), QStringLiteral("OURO1X"));

    // Opened again: the dates as typed, the code still editable.
    naJanela<TfrmDPlanoAntigo>(lista->actAlterar, [&](TfrmDPlanoAntigo *w) {
        EXPECT_EQ(w->ui->mskInicio->text(), QStringLiteral("07/1998"));
        EXPECT_EQ(w->ui->mskTermino->text(), QStringLiteral("12/1998"));
        // This plan was stored with lg_novo S. One stored with N opens with its code and name
        // locked, as another test here shows.
        EXPECT_FALSE(w->ui->DBEdtCodigo->isReadOnly());
        EXPECT_TRUE(w->ui->rbRedeSim->isChecked());
        EXPECT_TRUE(w->ui->cmbModFinanc->isEnabled());
        w->actCancelar->trigger();
    });
    delete lista;
}

// Each confirmation must show one message and keep the window open. Before a date failure the
// window is moved to another page, so that the failure has to bring back the page holding the
// date.
TEST_F(FrmDPlanoAntigo, TheFirstFailedRuleIsShownWithTheCursorOnItsControlAndADateFailureBringsItsPageBack)
{
    TestPresenter &p = TestPresenter::global();
    TfrmDPlanoAntigo janela;
    // The window is built without a list, so its mode is set by hand before it runs.
    janela.DefinirModo(TfrmModDetalhe::ModoNovo);
    QAction abrir;
    // naJanela opens windows by triggering an action; this one stands in for a menu entry and runs
    // the window modally.
    QObject::connect(&abrir, &QAction::triggered, &janela, [&janela] { janela.exec(); });
    naJanela<TfrmDPlanoAntigo>(&abrir, [&](TfrmDPlanoAntigo *w) {
        Ui::frmDPlanoAntigo *ui = w->ui.get();
        // Resets first, so the message compared belongs to this confirmation alone.
        const auto confirmar = [&](const QString &mensagem) {
            p.reset();
            w->actConfirmar->trigger();
            EXPECT_TRUE(w->isVisible());
            EXPECT_EQ(p.messageTexts(), QStringList{mensagem});
        };
        confirmar(QStringLiteral("Por favor, informe o código do plano."));
        EXPECT_EQ(p.focusedFields(), QStringList{QStringLiteral("cd_plano_oper")});

        // Satisfies the rules that come before the dates; the next message can then only be about
        // the start date.
        digitar(ui->DBEdtCodigo, QStringLiteral("P1"));
        digitar(ui->DBEdtNome, QStringLiteral("Plano"));
        escolher(ui->cmbSegmentacao, 2);
        escolher(ui->cmbAbrangencia, 1);
        escolher(ui->cmbContratacao, 1);
        ui->rbRedeSim->click();
        // The month's first digit skipped.
        ui->mskInicio->setFocus();
        // Starting at the second place, 71998 fills the box as a blank, 7, 1998. The blank keeps
        // its place in the stored form, "1998 7", so the month is incomplete and is refused rather
        // than read as July.
        ui->mskInicio->setCursorPosition(1);
        QTest::keyClicks(ui->mskInicio, QStringLiteral("71998"));
        ui->pgcPlanoAntigo->setCurrentWidget(ui->tbsAssistencial);
        confirmar(QStringLiteral("Por favor, informe a data de início da comercialização do plano no formato: MM/AAAA."));
        EXPECT_EQ(dmPlanoAntigo->cdsPlanoAntigo.fieldByName(QStringLiteral("dt_inic_comerc")).asString(), QStringLiteral("1998 7"));
        // Both tab levels have to return: the outer page was changed just before confirming, and
        // the date sits on the inner page with the general data.
        EXPECT_EQ(ui->pgcPlanoAntigo->currentWidget(), ui->tbsEconomicoFinanc);
        EXPECT_EQ(ui->pgcEconomicFinanc->currentWidget(), ui->tbsDiversos);
        EXPECT_TRUE(ui->mskInicio->hasFocus());

        digitar(ui->mskInicio, QStringLiteral("011998"));
        // Complete but too early: 199711 comes before 199801, so the format rule passes and the
        // order rule fails.
        digitar(ui->mskTermino, QStringLiteral("111997"));
        // This time only the inner page is changed, which tests the way back on that level alone.
        ui->pgcEconomicFinanc->setCurrentWidget(ui->tbsClausulas);
        confirmar(QStringLiteral("A data de término da comercialização do plano deve ser maior que a data de início."));
        EXPECT_EQ(ui->pgcEconomicFinanc->currentWidget(), ui->tbsDiversos);
        EXPECT_TRUE(ui->mskTermino->hasFocus());

        // 199812 lies after 199801, so the dates now pass and the next rule in line, the
        // adjustment clause, speaks up.
        digitar(ui->mskTermino, QStringLiteral("121998"));
        confirmar(QStringLiteral("Por favor, informe o tipo de cláusula de reajuste do plano."));
        EXPECT_EQ(p.focusedFields(), QStringList{QStringLiteral("id_tipo_clau_reaj")});

        // Leaving with something typed asks first.
        p.reset();
        // The same cancel is tried with both answers: No keeps the window and what was typed, Yes
        // closes it.
        p.answer(ModalResult::No);
        w->actCancelar->trigger();
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(p.messageTexts(), QStringList{QStringLiteral("Deseja realmente abandonar as alterações realizadas ?")});
        p.answer(ModalResult::Yes);
        w->actCancelar->trigger();
    });
    // Neither the refused confirmations nor the abandoned window may leave a plan behind.
    EXPECT_EQ(contar(QStringLiteral("SELECT count(*) AS N FROM TB_PLANO_ANTIGO")), 0);
}

// Two questions are involved: one when the user clicks Não, and another on saving, because links
// already stored would be lost.
TEST_F(FrmDPlanoAntigo, ANetworkDroppedOnSaveIsAskedAboutAndOnlyYesDeletesTheLinks)
{
    TestPresenter &p = TestPresenter::global();
    gravarEstabelecimentos(2);
    gravarPlanoValido(1, QStringLiteral("R1"));
    exec(QStringLiteral("INSERT INTO RL_PLANO_ESTAB_SAUDE VALUES (1, 1), (1, 2)"));
    // The message separates its lines with a bare carriage return, so the expected text must do
    // the same.
    const QString rh1 = QStringLiteral("Foi informado que o plano não possui rede.\rPortanto, toda a rede já vinculada será "
                                       "apagada.\r\rDeseja confirmar a gravação dos dados do plano?");
    abrirNaJanela(1, TfrmModDetalhe::ModoAlterar, [&](TfrmDPlanoAntigo *w, Ui::frmDPlanoAntigo *ui) {
        EXPECT_TRUE(ui->rbRedeSim->isChecked());
        // Accepts the question that the click on Não raises. The reset after it keeps that text
        // out of the comparison with the question asked on saving.
        p.answer(ModalResult::Yes);
        ui->rbRedeNao->click();
        // Hiding the page does not touch the links; they are still in the dataset after the save
        // is refused below.
        EXPECT_FALSE(ui->pgcPlanoAntigo->isTabVisible(ui->pgcPlanoAntigo->indexOf(ui->tbsRedeHosp)));
        p.reset();
        p.answer(ModalResult::No);
        w->actConfirmar->trigger();
        // Answering No stops the save before anything is dropped: the window stays open and both
        // links are still there.
        EXPECT_EQ(p.messageTexts(), QStringList{rh1});
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(dmPlanoAntigo->cdsRedeHospitalar.recordCount(), 2);
        p.reset();
        p.answer(ModalResult::Yes);
        w->actConfirmar->trigger();
        EXPECT_EQ(p.messageTexts(), QStringList{rh1});
    });
    // S is the stored form of a plan without a network.
    EXPECT_EQ(texto(QStringLiteral("SELECT lg_plano_reembolso AS T FROM TB_PLANO_ANTIGO WHERE id_plano_antigo = 1")),
              QStringLiteral("S"));
    EXPECT_EQ(contar(QStringLiteral("SELECT count(*) AS N FROM RL_PLANO_ESTAB_SAUDE")), 0);
}

// Moves between the two grids work on datasets in memory. One window cancels its moves and a
// second one saves them, with the database read after each.
TEST_F(FrmDPlanoAntigo, NetworkMovesAreKeptOnlyWhenThePlanIsSaved)
{
    gravarEstabelecimentos(3);
    gravarPlanoValido(1, QStringLiteral("R1"));
    exec(QStringLiteral("INSERT INTO RL_PLANO_ESTAB_SAUDE VALUES (1, 2)"));
    // Queries the database on each call, so it shows what was saved and not what the window holds.
    const auto rede = [this] {
        return juntar(QStringLiteral("SELECT id_estab_saude FROM RL_PLANO_ESTAB_SAUDE ORDER BY 1"));
    };
    abrirNaJanela(1, TfrmModDetalhe::ModoAlterar, [&](TfrmDPlanoAntigo *w, Ui::frmDPlanoAntigo *ui) {
        w->actEstabSelecAll->trigger();
        // The two available establishments join the one already linked, 2 + 1 = 3. The database
        // still holds only link 2 once the window is cancelled.
        EXPECT_EQ(ui->grdRedeHospitalar->model()->rowCount(), 3);
        TestPresenter::global().answer(ModalResult::Yes);
        w->actCancelar->trigger();
    });
    EXPECT_EQ(rede(), QStringLiteral("2"));
    abrirNaJanela(1, TfrmModDetalhe::ModoAlterar, [&](TfrmDPlanoAntigo *w, Ui::frmDPlanoAntigo *ui) {
        // Of the three establishments only number 2 is linked again, so two are available. Moves
        // surviving the cancel would leave none.
        EXPECT_EQ(ui->grdEntidadesDisponiveis->model()->rowCount(), 2) << "the cancelled moves came back";
        w->actEstabUnselecAll->trigger();
        w->actConfirmar->trigger();
    });
    // No rows give an empty string: taking all of them out and confirming deletes the stored link.
    EXPECT_EQ(rede(), QString());
}

// No save is made here. The checks look at how one choice opens, locks or clears another, on the
// screen and in the dataset.
TEST_F(FrmDPlanoAntigo, ChoicesOfANewPlanDriveTheNetworkTheModalityAndThePriceIndex)
{
    TestPresenter &p = TestPresenter::global();
    TfrmDPlanoAntigo janela;
    janela.DefinirModo(TfrmModDetalhe::ModoNovo);
    QAction abrir;
    QObject::connect(&abrir, &QAction::triggered, &janela, [&janela] { janela.exec(); });
    naJanela<TfrmDPlanoAntigo>(&abrir, [&](TfrmDPlanoAntigo *w) {
        Ui::frmDPlanoAntigo *ui = w->ui.get();
        // A reference to the open record itself, so each read below sees the field as the latest
        // choice left it.
        ClientDataSet &plano = dmPlanoAntigo->cdsPlanoAntigo;
        // S means no network and N means a network; an empty string means the question has not
        // been answered.
        const auto rede = [&] { return plano.fieldByName(QStringLiteral("lg_plano_reembolso")).asString(); };
        const auto paginaRede = [&] { return ui->pgcPlanoAntigo->isTabVisible(ui->pgcPlanoAntigo->indexOf(ui->tbsRedeHosp)); };

        // A new exclusion needs the segmentation first.
        w->actExcCobertNovo->trigger();
        // The exclusion editor must not open: the message takes its place, since the plan has no
        // segmentation yet.
        EXPECT_EQ(p.messageTexts(),
                  QStringList{QStringLiteral("É necessário definir a segmentação do plano antes de inserir uma exclusão de cobertura.")});

        // "Não" refused while the network was never chosen leaves no choice.
        p.reset();
        // The refusal must return to the state before the click. Here that is no choice at all,
        // whereas a stored plan with a network goes back to Sim.
        p.answer(ModalResult::No);
        ui->rbRedeNao->click();
        EXPECT_EQ(p.messageTexts(),
                  QStringList{QStringLiteral("Confirma Plano operado exclusivamente por livre escolha de prestadores?")});
        EXPECT_FALSE(ui->rbRedeSim->isChecked() || ui->rbRedeNao->isChecked());
        EXPECT_EQ(rede(), QString());

        // This segmentation decides the network by itself: the flag becomes S, the buttons are
        // locked and the page disappears, without the user touching them.
        escolher(ui->cmbSegmentacao, 4);
        EXPECT_EQ(rede(), QStringLiteral("S"));
        EXPECT_FALSE(ui->GrpRede->isEnabled());
        EXPECT_FALSE(paginaRede());
        EXPECT_TRUE(ui->rbRedeNao->isChecked());
        escolher(ui->cmbSegmentacao, 2);
        // Going back to a segmentation that allows a network selects Sim and writes N; it does not
        // return to the undecided state from before.
        EXPECT_EQ(rede(), QStringLiteral("N"));
        EXPECT_TRUE(ui->GrpRede->isEnabled());
        EXPECT_TRUE(paginaRede());
        EXPECT_TRUE(ui->rbRedeSim->isChecked());

        EXPECT_FALSE(ui->cmbModFinanc->isEnabled());
        escolher(ui->cmbContratacao, 2);
        EXPECT_TRUE(ui->cmbModFinanc->isEnabled());
        // A value is chosen first so that there is something to lose: contracting type 1 must
        // clear the field as well as lock the combo, or the old modality would still be saved.
        escolher(ui->cmbModFinanc, 3);
        escolher(ui->cmbContratacao, 1);
        EXPECT_FALSE(ui->cmbModFinanc->isEnabled());
        EXPECT_TRUE(plano.fieldByName(QStringLiteral("id_tipo_moda_financ")).isNull());

        EXPECT_FALSE(ui->cmbIndiceReajuste->isEnabled());
        escolher(ui->cmbTipoReajuste, 1);
        EXPECT_TRUE(ui->cmbIndiceReajuste->isEnabled());
        EXPECT_FALSE(ui->memReajuste->isReadOnly());
        escolher(ui->cmbIndiceReajuste, ui->cmbIndiceReajuste->itemData(1));
        // Same pattern as the modality: type 1 uses a price index and type 2 does not, so leaving
        // type 1 empties the stored index.
        escolher(ui->cmbTipoReajuste, 2);
        EXPECT_FALSE(ui->cmbIndiceReajuste->isEnabled());
        EXPECT_TRUE(plano.fieldByName(QStringLiteral("id_indice_reajuste")).isNull());

        // No band page until the age-band clause asks for bands.
        EXPECT_FALSE(ui->pgcEconomicFinanc->isTabVisible(ui->pgcEconomicFinanc->indexOf(ui->tbsFaixaEtaria)));
        // Type 2 asks for age bands too, as type 1 does in the test that types a whole plan; type
        // 0 removes the page.
        escolher(ui->cmbTipoFaixaEtaria, 2);
        EXPECT_TRUE(ui->pgcEconomicFinanc->isTabVisible(ui->pgcEconomicFinanc->indexOf(ui->tbsFaixaEtaria)));
        ui->pgcEconomicFinanc->setCurrentWidget(ui->tbsFaixaEtaria);
        EXPECT_TRUE(w->actFaixaNovo->isEnabled());

        p.reset();
        w->actCancelar->trigger();
    });
}

// Works on a stored plan, where a choice can destroy text or bands already recorded, so each such
// choice asks first.
TEST_F(FrmDPlanoAntigo, AStoredPlanKeepsItsCodeAndAsksBeforeAClauseTypeDropsItsTranscription)
{
    TestPresenter &p = TestPresenter::global();
    gravarPlanoValido(1, QStringLiteral("VELHO"));
    // This flag is what locks the code and the name; it is changed in the database before the
    // window loads the plan.
    exec(QStringLiteral("UPDATE TB_PLANO_ANTIGO SET lg_novo = 'N'"));
    // Only the common beginning. The ending differs depending on whether age bands would be
    // deleted as well.
    const QString pergunta = QStringLiteral("Selecionando este item, a transcrição da cláusula será inteiramente apagada. \r");
    abrirNaJanela(1, TfrmModDetalhe::ModoAlterar, [&](TfrmDPlanoAntigo *w, Ui::frmDPlanoAntigo *ui) {
        ClientDataSet &plano = dmPlanoAntigo->cdsPlanoAntigo;
        for (QLineEdit *edit : {ui->DBEdtCodigo, ui->DBEdtNome}) {
            EXPECT_TRUE(edit->isReadOnly());
            // The background has to change too, so that the user can see the box is locked.
            EXPECT_NE(edit->palette().color(QPalette::Base), QColor(Qt::white));
        }

        p.answer(ModalResult::No);
        escolher(ui->cmbTipoReajuste, 0);
        EXPECT_EQ(p.messageTexts(), QStringList{pergunta + QStringLiteral("\rDeseja realmente continuar?")});
        // A refused choice must be taken back in three places: the field, the combo, which already
        // showed the new entry, and the transcription.
        EXPECT_EQ(plano.fieldByName(QStringLiteral("id_tipo_clau_reaj")).asInteger(), 1);
        EXPECT_EQ(ui->cmbTipoReajuste->currentData().toInt(), 1);
        EXPECT_EQ(ui->memReajuste->toPlainText(), QStringLiteral("Reajuste anual pelo índice"));
        p.reset();
        p.answer(ModalResult::Yes);
        escolher(ui->cmbTipoReajuste, 0);
        // Accepting clears the transcription and locks its box. The index goes with it, as the
        // stored row shows at the end.
        EXPECT_TRUE(plano.fieldByName(QStringLiteral("de_clau_reaj")).isNull());
        EXPECT_TRUE(ui->memReajuste->isReadOnly());
        EXPECT_FALSE(ui->cmbIndiceReajuste->isEnabled());

        // "Não" refused on a stored plan goes back to "Sim".
        p.reset();
        p.answer(ModalResult::No);
        ui->rbRedeNao->click();
        // The plan had a network, so the refused click falls back to Sim and the flag stays N.
        EXPECT_TRUE(ui->rbRedeSim->isChecked());
        EXPECT_EQ(plano.fieldByName(QStringLiteral("lg_plano_reembolso")).asString(), QStringLiteral("N"));

        // The age-band clause dropped with its bands.
        p.reset();
        p.answer(ModalResult::Yes);
        escolher(ui->cmbTipoFaixaEtaria, 0);
        EXPECT_EQ(p.messageTexts(),
                  QStringList{pergunta + QStringLiteral("Além disso, todas as faixas etárias já cadastradas serão excluídas.\r"
                                                        "Deseja realmente continuar?")});
        // The bands are gone from the dataset at once, but the database follows only when the plan
        // is confirmed.
        EXPECT_TRUE(dmPlanoAntigo->cdsFaixaEtaria.isEmpty());
        EXPECT_FALSE(ui->pgcEconomicFinanc->isTabVisible(ui->pgcEconomicFinanc->indexOf(ui->tbsFaixaEtaria)));
        w->actConfirmar->trigger();
    });
    // There is a single plan in the table, so no condition is needed. The dashes are the
    // transcription and the index, both NULL after the clause changed to type 0.
    EXPECT_EQ(texto(QStringLiteral("SELECT cd_plano_oper || '|' || id_tipo_clau_reaj || '|' || COALESCE(CAST(de_clau_reaj AS TEXT), '-') || '|' "
                                   "|| COALESCE(CAST(id_indice_reajuste AS TEXT), '-') || '|' || id_tipo_clau_faix_etaria AS T FROM TB_PLANO_ANTIGO")),
              QStringLiteral("VELHO|0|-|-|0"));
    EXPECT_EQ(contar(QStringLiteral("SELECT count(*) AS N FROM TB_FAIXA_ETARIA")), 0);
}

// Viewing locks the data but not the way to it: actions that change rows are disabled, while the
// one that shows a clause still opens its editor.
TEST_F(FrmDPlanoAntigo, ConsultarDisablesEditingButItsRowsStillOpenReadOnly)
{
    gravarPlanoValido(1, QStringLiteral("C1"));
    abrirNaJanela(1, TfrmModDetalhe::ModoConsultar, [&](TfrmDPlanoAntigo *w, Ui::frmDPlanoAntigo *ui) {
        EXPECT_FALSE(ui->tbsDiversos->isEnabled());
        EXPECT_FALSE(ui->cmbTipoReajuste->isEnabled());
        // Read-only is checked here, not disabled, because a long transcription still has to be
        // scrolled and copied.
        EXPECT_TRUE(ui->memReajuste->isReadOnly());
        // The object name is printed on failure, as one message inside a loop would not tell which
        // action was still enabled.
        for (QAction *acao : {w->actClaImpFinancNovo, w->actClaImpFinancAlterar, w->actClaImpFinancExcluir, w->actClaCobAssistNovo,
                              w->actClaExclusaoExcluir, w->actExcCobertNovo, w->actFaixaNovo, w->actFaixaAlterar,
                              w->actFaixaExcluir, w->actEstabSelec, w->actEstabSelecAll, w->actEstabUnselec, w->actEstabUnselecAll})
            EXPECT_FALSE(acao->isEnabled()) << acao->objectName().toStdString();
        naJanela<TfrmDClaImpFinanc>(w->actClaImpFinancConsultar, [](TfrmDClaImpFinanc *e) {
            EXPECT_EQ(e->windowTitle(), QStringLiteral("Cláusulas de impacto financeiro [Consultar]"));
            EXPECT_EQ(e->ui->memClausula->toPlainText(), QStringLiteral("Carência de 180 dias"));
            EXPECT_TRUE(e->ui->memClausula->isReadOnly());
            EXPECT_FALSE(e->ui->cmbTipo->isEnabled());
            // Confirming merely closes the editor in this mode, and the same action closes the
            // plan window after it.
            e->actConfirmar->trigger();
        });
        w->actConfirmar->trigger();
    });
}

// The band an editor works on is the current record of cdsFaixaEtaria, so the test moves the
// dataset before opening one. Everything happens in memory, and the last cancel has to undo it.
TEST_F(FrmDPlanoAntigo, TheBandEditorKeepsTheFirstBandAtZeroAndProposesTheNextFirstAge)
{
    TestPresenter &p = TestPresenter::global();
    gravarPlanoValido(1, QStringLiteral("F1"));
    abrirNaJanela(1, TfrmModDetalhe::ModoAlterar, [&](TfrmDPlanoAntigo *w, Ui::frmDPlanoAntigo *ui) {
        ui->pgcEconomicFinanc->setCurrentWidget(ui->tbsFaixaEtaria);
        ClientDataSet &faixas = dmPlanoAntigo->cdsFaixaEtaria;
        faixas.first();
        naJanela<TfrmDFaixaEtaria>(w->actFaixaAlterar, [](TfrmDFaixaEtaria *e) {
            EXPECT_EQ(e->windowTitle(), QStringLiteral("Faixa Etária [Alterar]"));
            // The first band has to start at zero and carries no adjustment, so both boxes are
            // locked and only the final age is left to change.
            EXPECT_FALSE(e->ui->edtIdadeInicial->isEnabled());
            EXPECT_FALSE(e->ui->edtReajuste->isEnabled());
            EXPECT_EQ(e->ui->edtReajuste->text(), QString()) << "a zero shows as an empty box";
            e->actCancelar->trigger();
        });

        faixas.last();
        naJanela<TfrmDFaixaEtaria>(w->actFaixaAlterar, [&](TfrmDFaixaEtaria *e) {
            EXPECT_TRUE(e->ui->edtIdadeInicial->isEnabled());
            // The third key is refused, so 150 leaves 15. That is not above the first age of this
            // band, which produces the message checked below.
            digitar(e->ui->edtIdadeFinal, QStringLiteral("150"));
            EXPECT_EQ(e->ui->edtIdadeFinal->text(), QStringLiteral("15")) << "two digits at most";
            digitar(e->ui->edtReajuste, QStringLiteral("1234,567"));
            // Three digits fit before the comma and two after it: from 1234,567 the 4 and the 7
            // are dropped key by key, leaving 123,56.
            EXPECT_EQ(e->ui->edtReajuste->text(), QStringLiteral("123,56"));
            p.reset();
            e->actConfirmar->trigger();
            EXPECT_EQ(p.messageTexts(), QStringList{QStringLiteral("Idade final deve ser maior que a idade inicial da faixa etária.")});
            EXPECT_TRUE(e->isVisible());
            e->actCancelar->trigger();
        });
        EXPECT_EQ(faixas.fieldByName(QStringLiteral("nr_idade_final")).asInteger(), 99) << "cancel restored the band";

        // After a band ending at 99 the next one is proposed at 99.
        naJanela<TfrmDFaixaEtaria>(w->actFaixaNovo, [&](TfrmDFaixaEtaria *e) {
            // The rule of final age plus one would give 100 here; the proposal stops at 99
            // instead.
            EXPECT_EQ(e->ui->edtIdadeInicial->text(), QStringLiteral("99"));
            p.reset();
            e->actConfirmar->trigger();
            EXPECT_EQ(p.messageTexts(), QStringList{QStringLiteral("Por favor, informe idade final da faixa etária.")})
                << "an untouched new band is checked, not dropped in silence";
            EXPECT_TRUE(e->isVisible());
            e->actCancelar->trigger();
        });
        // The new band was refused and then cancelled, so the count is still that of the stored
        // plan.
        EXPECT_EQ(faixas.recordCount(), 2);

        // After "Confirmar e novo" the cursor waits in the final age, the
        // first one being proposed.
        faixas.last();
        faixas.edit();
        // The final age is set directly in the dataset to make room after it: the next band is
        // then proposed at 40 + 1 = 41.
        faixas.fieldByName(QStringLiteral("nr_idade_final")).setValue(40);
        faixas.post();
        naJanela<TfrmDFaixaEtaria>(w->actFaixaNovo, [&](TfrmDFaixaEtaria *e) {
            EXPECT_EQ(e->ui->edtIdadeInicial->text(), QStringLiteral("41"));
            EXPECT_EQ(QApplication::focusWidget(), e->ui->edtIdadeFinal);
            QTest::keyClicks(e->ui->edtIdadeFinal, QStringLiteral("50"));
            // From here the keys go to whatever has the focus, not to a named box, so a wrong tab
            // order or starting box would put the digits in the wrong place.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("10"));
            // Stores the band 41 to 50 and starts another, proposed at 50 + 1 = 51.
            e->actNovo->trigger();
            EXPECT_EQ(e->ui->edtIdadeInicial->text(), QStringLiteral("51"));
            EXPECT_EQ(QApplication::focusWidget(), e->ui->edtIdadeFinal);
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("60"));
            EXPECT_EQ(e->ui->edtIdadeInicial->text(), QStringLiteral("51")) << "typing went to the first age";
            e->actCancelar->trigger();
        });
        // The two original bands plus 41 to 50. The band begun at 51 was cancelled and left
        // nothing.
        EXPECT_EQ(faixas.recordCount(), 3);
        faixas.last();
        w->actFaixaExcluir->trigger();
        EXPECT_EQ(faixas.recordCount(), 2);
        // The first band can be deleted like the others, even though its first age cannot be
        // edited.
        faixas.first();
        w->actFaixaExcluir->trigger();
        EXPECT_EQ(faixas.recordCount(), 1) << "deleted at once, without a question";
        // The plan has changed by now, so the cancel may ask; the answer is queued before it.
        p.answer(ModalResult::Yes);
        w->actCancelar->trigger();
    });
    // The additions and deletions made above were never saved: the database still has the two
    // bands the plan started with.
    EXPECT_EQ(contar(QStringLiteral("SELECT count(*) AS N FROM TB_FAIXA_ETARIA")), 2);
}

// The plans are stored in the reverse order of their codes, so a list sorted by id would start
// with B and fail.
TEST_F(FrmDPlanoAntigo, ThePlanListShowsItsColumnsSortedByCodeAndOffersThePlanReport)
{
    gravarPlanoValido(1, QStringLiteral("B"));
    gravarPlanoValido(2, QStringLiteral("A"));
    TfrmLPlanoAntigo lista;
    lista.show();
    EXPECT_EQ(lista.windowTitle(), QStringLiteral("Planos Antigos"));
    QStringList titulos;
    // Hidden columns are skipped, so the comparison covers the titles the user sees and their
    // order from left to right.
    for (int c = 0; c < lista.RxDBGridLista->gridColumnCount(); ++c)
        if (lista.RxDBGridLista->isColumnVisible(c))
            titulos << lista.RxDBGridLista->columnTitle(c);
    EXPECT_EQ(titulos, (QStringList{QStringLiteral("Código"), QStringLiteral("Nome do Plano"), QStringLiteral("Segmentação"),
                                    QStringLiteral("Abrangência"), QStringLiteral("Contratação")}));
    EXPECT_EQ(lista.cdsLista.fieldByName(QStringLiteral("cd_plano_oper")).asString(), QStringLiteral("A"));
    // The table stores only the id of the segmentation; this field shows the description that
    // belongs to it.
    EXPECT_EQ(lista.cdsLista.fieldByName(QStringLiteral("LkpSegmentacao")).asString(), QStringLiteral("Hospitalar com obstetrícia"));
    EXPECT_EQ(lista.FrameFiltro1->CampoAtual(), QStringLiteral("nm_comercial_plano"));
    EXPECT_EQ(lista.actRelatorioGenerico->text(), QStringLiteral("Relatório de Plano Antigo"));
    EXPECT_EQ(lista.actRelatorioGenerico->toolTip(), QStringLiteral("relatório com todos os dados do plano selecionado"));
    // The report dialog takes its plan from the list's current record, which is A, the first in
    // the sorted list.
    naJanela<TfrmDlgRelatorioPlanoAntigo>(lista.actRelatorioGenerico, [](TfrmDlgRelatorioPlanoAntigo *d) {
        EXPECT_EQ(d->lblPlano->text(), QStringLiteral("A - Plano A"));
        d->actCancelar->trigger();
    });

    naJanela<TfrmDPlanoAntigo>(lista.actConsultar, [](TfrmDPlanoAntigo *w) {
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Plano Antigo [Consultar]"));
        EXPECT_EQ(w->ui->DBEdtCodigo->text(), QStringLiteral("A"));
        w->actConfirmar->trigger();
    });
}

// The dialog for linking in batches also serves as a way to look at a plan, which must open for
// viewing only.
TEST_F(FrmDPlanoAntigo, TheBatchDialogOpensAPlanInConsultarOnADoubleClick)
{
    gravarPlanoValido(1, QStringLiteral("D1"));
    TfrmDlgPlanoEstabSaude dialogo;
    QAction duploClique;
    // The double click is raised by emitting the grid's own signal for the first row, wrapped in
    // an action because naJanela can only trigger actions.
    QObject::connect(&duploClique, &QAction::triggered, &dialogo,
                     [&dialogo] { emit dialogo.grdPlanoDisp->doubleClicked(dialogo.grdPlanoDisp->model()->index(0, 0)); });
    naJanela<TfrmDPlanoAntigo>(&duploClique, [](TfrmDPlanoAntigo *w) {
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Plano Antigo [Consultar]"));
        EXPECT_EQ(w->ui->DBEdtCodigo->text(), QStringLiteral("D1"));
        w->actConfirmar->trigger();
    });
}

// A plan owns its clauses, bands and links, so they go with it; an establishment is shared between
// plans and has to remain.
TEST_F(FrmDPlanoAntigo, ExcluirDeletesThePlanWithItsRowsAndLinksButNotTheEstablishments)
{
    gravarEstabelecimentos(1);
    gravarPlanoValido(1, QStringLiteral("X1"));
    exec(QStringLiteral("INSERT INTO RL_PLANO_ESTAB_SAUDE VALUES (1, 1)"));
    abrirNaJanela(1, TfrmModDetalhe::ModoExcluir, [&](TfrmDPlanoAntigo *w, Ui::frmDPlanoAntigo *ui) {
        EXPECT_FALSE(ui->tbsDiversos->isEnabled());
        w->actExcluir->trigger();
    });
    // Counts whole tables, which works because this plan is the only one stored. A row left in a
    // child table would point to a plan that no longer exists.
    for (const char *tabela : {"TB_PLANO_ANTIGO", "TB_FAIXA_ETARIA", "TB_CLAUSULA_IMPAC_FINANC", "TB_CLAUSULA_COBERTURA_ASSISTENCIAL",
                               "TB_CLAUSULA_EXCLUSAO", "RL_PLANO_ESTAB_SAUDE"})
        EXPECT_EQ(contar(QStringLiteral("SELECT count(*) AS N FROM %1").arg(QLatin1String(tabela))), 0) << tabela;
    EXPECT_EQ(contar(QStringLiteral("SELECT count(*) AS N FROM TB_ESTAB_SAUDE")), 1);
}
