/*
 * Opens the coverage exclusion window as a modal dialog over an in-memory plan, plays a user's
 * choices in it and checks the widgets, the datasets and the rows written to the database. Each
 * test puts the plan in edit, runs a lambda inside the window through `abrir`, then looks at the
 * exclusion dataset and its care type, speciality and diagnosis details. Choices move from the
 * plan's available lists to the window's local lists, and reach the plan's details when the user
 * confirms. Nothing is in the tables until `gravarPlano` posts and applies the plan, so SQL checks
 * on new or changed data come after that call.
 */
#include "ControlRegistry.h"
#include "DataGrid.h"
#include "ModalDriver.h"
#include "RegistroFixture.h"
#include "UfrmDExcCobertura.h"
#include "ui_UfrmDExcCobertura.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTest>

namespace {

using Janela = TfrmDExcCobertura;
using Form = Ui::frmDExcCobertura;

// Picks the entry as a user would.
void escolher(QComboBox *combo, const QString &texto)
{
    // An entry that is missing gives -1 and stops here. The fatal assertion leaves this helper but
    // not the test that called it, so later checks may fail as a consequence.
    const int i = combo->findText(texto);
    ASSERT_GE(i, 0) << texto.toStdString();
    combo->setFocus();
    combo->setCurrentIndex(i);
    // Qt emits `activated` for a choice made by the user and not for `setCurrentIndex`, so the
    // signal is sent by hand to reach handlers that listen for it.
    emit combo->activated(i);
}

// Sends real key events instead of calling `setText`, so input limits apply as they do for a user.
// Selecting everything first makes the typed text replace the old content.
void digitar(QLineEdit *edit, const QString &texto)
{
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, texto);
}

// The rows the user picks in the grid, as with Ctrl held.
void marcar(DataGrid *grade, const QList<int> &linhas)
{
    // `Select` without `Clear` adds each row to those already picked. The numbers are row
    // positions in the grid at the time of the call, so they shift once rows have been moved out
    // of the list.
    for (int linha : linhas)
        grade->selectionModel()->select(grade->model()->index(linha, 0),
                                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

// Returns the displayed text of one field for every row, in dataset order, so comparing the result
// checks the sorting as well as the content. Rows are addressed by bookmark instead of by stepping
// through the dataset.
QStringList coluna(const ClientDataSet &cds, const char *campo)
{
    QStringList textos;
    const int indice = cds.fieldByName(QLatin1String(campo)).index();
    for (int i = 0; i < cds.recordCount(); ++i)
        textos << cds.displayTextAt(cds.bookmarkAt(i), indice);
    return textos;
}

// Points the global data modules at the fixture's own objects for the length of one test, and
// gives the tests their sample data, a way to run the window and a way to read back what was
// saved.
class FrmDExcCobertura : public RegistroFixture
{
protected:
    void SetUp() override
    {
        // The base class has to be set up first, because `lookup`, `plano` and the database
        // helpers used below come from it.
        RegistroFixture::SetUp();
        dmLookup = lookup.get();
        dmPlanoAntigo = plano.get();
        plano->DefinirCarregarListas(true);
        gravarPlanoValido(1, QStringLiteral("E"));
    }

    void TearDown() override
    {
        // Windows are closed while the global data modules are still set. The globals are then
        // cleared before the base class is torn down, so they cannot outlive the objects they
        // point to.
        QApplication::closeAllWindows();
        dmPlanoAntigo = nullptr;
        dmLookup = nullptr;
        RegistroFixture::TearDown();
    }

    // The plan as the plan window holds it: loaded and in edit.
    void abrirPlanoEmEdicao(int segmentacao = 2)
    {
        // The segmentation is set after `edit` and is not posted, so the plan stays in edit while
        // the window is open. `gravarPlano` ends that edit later.
        abrirPlano(1);
        plano->cdsPlanoAntigo.edit();
        set(plano->cdsPlanoAntigo, "id_tipo_segm", segmentacao);
    }

    // Exclusion 10 (partial, laboratory tests, one care type, one speciality,
    // one diagnosis) and exclusion 11 (total, x-rays) of plan 1.
    void gravarExclusoes()
    {
        exec(QStringLiteral("INSERT INTO TB_EXCLUSAO_COBERTURA (id_excl_cobertura, id_plano_antigo, id_tipo_excl_cobert, "
                            "id_item_excl_cobert, nr_quant_por_ano, de_outras_excl_cobert) VALUES "
                            "(10, 1, 2, 2, 3, 'após 60 dias'), (11, 1, 1, 3, 0, NULL)"));
        // No columns are named, so the values follow the table's own order: exclusion 10, plan 1,
        // item 2, care type 4. The item repeats the one stored in the exclusion row above.
        exec(QStringLiteral("INSERT INTO RL_ATENDIMENTO_EXCL_COBERT VALUES (10, 1, 2, 4)"));
        exec(QStringLiteral("INSERT INTO RL_ESPECIALIDADE_EXCL_COBERT VALUES (10, 1, 6101)"));
        exec(QStringLiteral("INSERT INTO RL_DIAGNOSTICO_EXCL_COBERT VALUES (10, 1, 'A01')"));
    }

    // Opens the window in the mode as the plan window does and runs `usuario`
    // once it is active; a window left open is a failure.
    int abrir(int modo, const std::function<void(Janela *, Form *)> &usuario)
    {
        // The window lives on this stack frame, and `exec` blocks until it closes. The handler is
        // therefore registered before `exec`, and it can capture local variables by reference.
        Janela janela;
        janela.DefinirModo(modo);
        bool abriu = false;
        whenModal<Janela>([&](Janela *w) {
            abriu = true;
            // The user steps set keyboard focus, which needs an active window. A timeout is
            // recorded as a failure, yet the steps still run.
            if (!QTest::qWaitForWindowActive(w))
                ADD_FAILURE() << "the window did not become active";
            usuario(w, w->ui.get());
            // A fatal assertion inside `usuario` leaves just the lambda and may skip the step that
            // closes the window. Closing it here lets `exec` return instead of hanging the test
            // run.
            if (w->isVisible()) {
                ADD_FAILURE() << "the window stayed open";
                w->done(QDialog::Rejected);
            }
        });
        const int resultado = janela.exec();
        // Without this check, a handler that never ran would skip every expectation inside the
        // lambda unnoticed.
        EXPECT_TRUE(abriu);
        return resultado;
    }

    // Posts the pending plan edit and sends the changes to the database, the exclusions and their
    // details included. The argument 0 tolerates no errors, and a result of 0 means that none
    // occurred.
    void gravarPlano()
    {
        plano->cdsPlanoAntigo.post();
        ASSERT_EQ(plano->cdsPlanoAntigo.applyUpdates(0), 0);
    }

    // Collects one text per row, so the query must name its column T, joining several fields into
    // it where needed. Row order is whatever the query gives, hence the ORDER BY wherever more
    // than one row is expected.
    QStringList linhas(const QString &sql)
    {
        QStringList resultado;
        conexao->AbrirConsulta(sql);
        for (; !conexao->qryGeneric.eof(); conexao->qryGeneric.next())
            resultado << conexao->qryGeneric.asString(QStringLiteral("T"));
        return resultado;
    }

    // Gives the last field that the presenter was asked to focus, or an empty string if there was
    // none. This shows where a failed rule sends the user.
    QString focado()
    {
        const QStringList campos = TestPresenter::global().focusedFields();
        return campos.isEmpty() ? QString() : campos.last();
    }
};

} // namespace

// Follows one new exclusion all the way: choices in the window, rows in the plan's details, then
// rows in the four tables.
TEST_F(FrmDExcCobertura, ANewPartialExclusionWithItsChoicesIsWrittenWithThePlan)
{
    abrirPlanoEmEdicao();
    const int resultado = abrir(TfrmModDetalhe::ModoNovo, [&](Janela *w, Form *ui) {
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Exclusão de Cobertura [Novo]"));
        EXPECT_FALSE(ui->pgcCondicoes->isVisible());
        escolher(ui->lkpTipoExclusao, QStringLiteral("Parcial"));
        EXPECT_TRUE(ui->pgcCondicoes->isVisible());
        EXPECT_EQ(ui->pgcCondicoes->currentWidget(), ui->tbsOutras);
        escolher(ui->cmbItemExclusao, QStringLiteral("Exames laboratoriais"));
        EXPECT_EQ(coluna(plano->cdsAtendDisponiveis, "de_tipo_atend"),
                  (QStringList{"Exame ambulatorial", "Hospital-dia", "Internação cirúrgica", "Internação clínica",
                               "Internação obstétrica", "Urgência e emergência"}));
        // The field holds three characters, so the fourth key is dropped and the limit saved
        // further down is 123.
        digitar(ui->edtLimite, QStringLiteral("1234"));
        EXPECT_EQ(ui->edtLimite->text(), QStringLiteral("123"));

        // Rows 3 and 0 are Internação clínica and Exame ambulatorial. They are picked in reverse
        // to show that the chosen list comes out sorted by name, not in picking order. Two of the
        // six leave the available list, so four remain.
        marcar(ui->grdAtendDisponiveis, {3, 0});
        w->actAtendSelec->trigger();
        EXPECT_EQ(coluna(w->cdsLocalAtend, "de_tipo_atend"), (QStringList{"Exame ambulatorial", "Internação clínica"}));
        EXPECT_EQ(plano->cdsAtendDisponiveis.recordCount(), 4);
        marcar(ui->grdEspecDisponiveis, {0});
        w->actEspecSelec->trigger();
        w->actDiagnosticoSelec->trigger(); // nothing picked: the current row
        EXPECT_EQ(coluna(w->cdsLocalDiag, "cd_diagnostico"), QStringList{"A00"});
        // A chosen entry must leave the available list, otherwise it could be chosen twice.
        EXPECT_EQ(plano->cdsDiagDisponiveis.locate(QStringLiteral("CD_DIAGNOSTICO"), QStringLiteral("A00")), false);
        w->actConfirmar->trigger();
    });
    EXPECT_EQ(resultado, QDialog::Accepted);

    ClientDataSet &exc = plano->cdsExcCobert;
    ASSERT_EQ(exc.recordCount(), 1);
    EXPECT_EQ(exc.state(), DataSetState::Browse);
    EXPECT_EQ(exc.fieldByName(QStringLiteral("ItemExcCobert")).asString(), QStringLiteral("Exames laboratoriais"));
    // Identifiers 2 and 4 are the two care types picked above, now copied from the window's local
    // list to the plan's detail.
    EXPECT_EQ(coluna(plano->cdsECatend, "id_tipo_atend"), (QStringList{"2", "4"}));
    EXPECT_EQ(coluna(plano->cdsECespec, "id_especialidade"), QStringList{"6101"});
    gravarPlano();
    // Reads as exclusion 1, plan 1, type 2 (partial), item 2 and limit 123. The detail rows below
    // repeat the exclusion and plan numbers, which tie them to this row.
    EXPECT_EQ(linhas(QStringLiteral("SELECT id_excl_cobertura || '|' || id_plano_antigo || '|' || id_tipo_excl_cobert "
                                    "|| '|' || id_item_excl_cobert || '|' || nr_quant_por_ano AS T FROM TB_EXCLUSAO_COBERTURA")),
              QStringList{"1|1|2|2|123"});
    EXPECT_EQ(linhas(QStringLiteral("SELECT id_excl_cobertura || '|' || id_plano_antigo || '|' || id_item_excl_cobert || '|' "
                                    "|| id_tipo_atend AS T FROM RL_ATENDIMENTO_EXCL_COBERT ORDER BY id_tipo_atend")),
              (QStringList{"1|1|2|2", "1|1|2|4"}));
    EXPECT_EQ(linhas(QStringLiteral("SELECT id_excl_cobertura || '|' || id_plano_antigo || '|' || id_especialidade AS T "
                                    "FROM RL_ESPECIALIDADE_EXCL_COBERT")),
              QStringList{"1|1|6101"});
    EXPECT_EQ(linhas(QStringLiteral("SELECT id_excl_cobertura || '|' || id_plano_antigo || '|' || cd_diagnostico AS T "
                                    "FROM RL_DIAGNOSTICO_EXCL_COBERT")),
              QStringList{"1|1|A00"});
}

TEST_F(FrmDExcCobertura, TheSegmentationDecidesTheItemsSpecialitiesAndDiagnosesOffered)
{
    // Segmentation 8 is the mixed case: it offers the same 28 items as segmentation 1, but the
    // dental specialities and the short diagnosis list that go with segmentation 4.
    const struct
    {
        int segmentacao;
        int itens;
        const char *primeiroItem;
        bool odontologicas;
    } casos[] = {{1, 28, "Consultas médicas", false}, {4, 6, "Prevenção em saúde bucal", true}, {8, 28, "Consultas médicas", true}};
    for (const auto &c : casos) {
        abrirPlanoEmEdicao(c.segmentacao);
        abrir(TfrmModDetalhe::ModoNovo, [&](Janela *w, Form *ui) {
            EXPECT_EQ(ui->cmbItemExclusao->count(), c.itens) << c.segmentacao;
            EXPECT_EQ(ui->cmbItemExclusao->itemText(0), QString::fromUtf8(c.primeiroItem)) << c.segmentacao;
            ClientDataSet &esp = plano->cdsEspecDisponiveis;
            ASSERT_FALSE(esp.isEmpty());
            // Speciality identifiers above 22300 are the dental ones here. The check reads the
            // current row of the list, which is why the list must not be empty.
            EXPECT_EQ(esp.fieldByName(QStringLiteral("ID_ESPECIALIDADE")).asInteger() > 22300, c.odontologicas);
            EXPECT_EQ(plano->cdsDiagDisponiveis.recordCount(), c.odontologicas ? 15 : 2030) << c.segmentacao;
            w->actCancelar->trigger();
        });
        EXPECT_TRUE(plano->cdsExcCobert.isEmpty());
        // Drops the plan edit, so that the next case opens the plan again and sets its own
        // segmentation from a clean state.
        plano->cdsPlanoAntigo.cancel();
    }
}

// Confirms again and again while filling in one thing at a time, which pins the order of the
// rules: item, description of the item, type, then limit or conditions. Each failure shows one
// message, and the last attempt must add none to the four.
TEST_F(FrmDExcCobertura, EachRuleKeepsTheWindowOpenUntilTheExclusionIsComplete)
{
    abrirPlanoEmEdicao();
    const int resultado = abrir(TfrmModDetalhe::ModoNovo, [&](Janela *w, Form *ui) {
        TestPresenter &p = TestPresenter::global();
        w->actConfirmar->trigger();
        EXPECT_EQ(p.messageTexts().last(), QStringLiteral("Por favor, informe o item de exclusão de cobertura."));
        EXPECT_EQ(focado(), QStringLiteral("id_item_excl_cobert"));

        EXPECT_FALSE(ui->edtOutrosItens->isVisible());
        escolher(ui->cmbItemExclusao, QStringLiteral("Outras"));
        EXPECT_TRUE(ui->edtOutrosItens->isVisible());
        EXPECT_TRUE(ui->lblOutrosItens->isVisible());
        EXPECT_EQ(ui->lblOutrosItens->text(), QStringLiteral("Descrição de \"Outros\" itens de exclusão"));
        w->actConfirmar->trigger();
        EXPECT_EQ(p.messageTexts().last(),
                  QStringLiteral("Por favor, informe a descrição do item de exclusão de cobertura selecionado."));
        EXPECT_EQ(focado(), QStringLiteral("de_outros_itens_excl_cobert"));

        // Blanks are a description.
        digitar(ui->edtOutrosItens, QStringLiteral("   "));
        w->actConfirmar->trigger();
        EXPECT_EQ(p.messageTexts().last(), QStringLiteral("Por favor, informe o tipo de exclusão de cobertura."));

        escolher(ui->lkpTipoExclusao, QStringLiteral("Parcial"));
        w->actConfirmar->trigger();
        EXPECT_EQ(p.messageTexts().last(),
                  QStringLiteral("Por favor, informe a quantidade limite por ano do item e/ou um dos itens abaixo."));
        EXPECT_EQ(focado(), QStringLiteral("nr_quant_por_ano"));
        EXPECT_EQ(p.messageTexts().size(), 4);
        EXPECT_TRUE(w->isVisible());
        // A refused confirmation must leave the new row unposted, so the user can go on completing
        // it.
        EXPECT_EQ(plano->cdsExcCobert.state(), DataSetState::Insert);

        // One diagnosis is enough to satisfy the last rule; the yearly limit stays empty.
        ui->pgcCondicoes->setCurrentWidget(ui->tbsDiagnosticos);
        w->actDiagnosticoSelec->trigger();
        w->actConfirmar->trigger();
        EXPECT_EQ(p.messageTexts().size(), 4);
    });
    EXPECT_EQ(resultado, QDialog::Accepted);
    ClientDataSet &exc = plano->cdsExcCobert;
    // Item 28 is "Outras", the entry that asks for a description.
    EXPECT_EQ(exc.fieldByName(QStringLiteral("id_item_excl_cobert")).asInteger(), 28);
    EXPECT_EQ(exc.fieldByName(QStringLiteral("de_outros_itens_excl_cobert")).asString(), QStringLiteral("   "));
    EXPECT_EQ(plano->cdsECdiagnost.recordCount(), 1);
}

// Fills in every kind of condition as partial and then switches to total. The limit and the
// remarks are cleared at once, while the chosen lists are dropped on confirmation.
TEST_F(FrmDExcCobertura, ATotalExclusionKeepsNoConditions)
{
    abrirPlanoEmEdicao();
    abrir(TfrmModDetalhe::ModoNovo, [&](Janela *w, Form *ui) {
        escolher(ui->lkpTipoExclusao, QStringLiteral("Parcial"));
        escolher(ui->cmbItemExclusao, QStringLiteral("Exames laboratoriais"));
        digitar(ui->edtLimite, QStringLiteral("5"));
        ui->memOutras->setFocus();
        ui->memOutras->insertPlainText(QStringLiteral("após carência"));
        w->actAtendSelecAll->trigger();
        w->actEspecSelec->trigger();
        w->actDiagnosticoSelec->trigger();

        escolher(ui->lkpTipoExclusao, QStringLiteral("Total"));
        ClientDataSet &exc = plano->cdsExcCobert;
        EXPECT_EQ(exc.fieldByName(QStringLiteral("nr_quant_por_ano")).asInteger(), 0);
        EXPECT_TRUE(exc.fieldByName(QStringLiteral("de_outras_excl_cobert")).isNull());
        EXPECT_FALSE(ui->pgcCondicoes->isVisible());
        EXPECT_FALSE(ui->edtLimite->isVisible());
        // A new exclusion keeps what was chosen until it is confirmed.
        EXPECT_EQ(w->cdsLocalAtend.recordCount(), 6);
        EXPECT_EQ(plano->cdsAtendDisponiveis.recordCount(), 0);
        w->actConfirmar->trigger();
    });
    EXPECT_EQ(plano->cdsExcCobert.fieldByName(QStringLiteral("id_tipo_excl_cobert")).asInteger(), 1);
    // The local lists still held rows when the user confirmed, so empty details show that a total
    // exclusion does not copy them.
    EXPECT_TRUE(plano->cdsECatend.isEmpty());
    EXPECT_TRUE(plano->cdsECespec.isEmpty());
    EXPECT_TRUE(plano->cdsECdiagnost.isEmpty());
}

TEST_F(FrmDExcCobertura, ChangingAStoredExclusionReplacesItsPartsOnlyOnConfirm)
{
    gravarExclusoes();
    abrirPlanoEmEdicao();
    ClientDataSet &exc = plano->cdsExcCobert;
    // The window works on the current exclusion, so the cursor is placed on number 10 first. The
    // second opening below relies on it still being there after the cancel.
    ASSERT_TRUE(exc.locate(QStringLiteral("id_excl_cobertura"), 10));

    // Cancelled: the type change gave every choice back, and nothing of it stays.
    EXPECT_EQ(abrir(TfrmModDetalhe::ModoAlterar, [&](Janela *w, Form *ui) {
                  EXPECT_EQ(w->windowTitle(), QStringLiteral("Exclusão de Cobertura [Alterar]"));
                  EXPECT_FALSE(ui->cmbItemExclusao->isEnabled());
                  EXPECT_EQ(ui->cmbItemExclusao->currentText(), QStringLiteral("Exames laboratoriais"));
                  EXPECT_FALSE(w->findChild<QWidget *>(QStringLiteral("pnlDesfazer"))->isVisible());
                  EXPECT_FALSE(w->actDesfazer->isEnabled());
                  EXPECT_EQ(coluna(w->cdsLocalAtend, "de_tipo_atend"), QStringList{"Internação clínica"});
                  EXPECT_EQ(coluna(w->cdsLocalEspec, "DE_ESPECIALIDADE"), QStringList{"Acupuntura"});
                  EXPECT_EQ(coluna(w->cdsLocalDiag, "cd_diagnostico"), QStringList{"A01"});
                  // Five of the six care types are available, because the stored one already sits
                  // in the chosen list.
                  EXPECT_EQ(plano->cdsAtendDisponiveis.recordCount(), 5);
                  EXPECT_FALSE(plano->cdsDiagDisponiveis.locate(QStringLiteral("CD_DIAGNOSTICO"), QStringLiteral("A01")));
                  EXPECT_EQ(ui->memOutras->toPlainText(), QStringLiteral("após 60 dias"));

                  // Unlike a new exclusion, a stored one gives its choices back as soon as the
                  // type becomes total: the available care types go from five to six and diagnosis
                  // A01 can be found again.
                  escolher(ui->lkpTipoExclusao, QStringLiteral("Total"));
                  EXPECT_TRUE(w->cdsLocalAtend.isEmpty());
                  EXPECT_TRUE(w->cdsLocalEspec.isEmpty());
                  EXPECT_TRUE(w->cdsLocalDiag.isEmpty());
                  EXPECT_EQ(plano->cdsAtendDisponiveis.recordCount(), 6);
                  EXPECT_TRUE(plano->cdsDiagDisponiveis.locate(QStringLiteral("CD_DIAGNOSTICO"), QStringLiteral("A01")));
                  w->actCancelar->trigger();
              }),
              QDialog::Rejected);
    // Cancelling has to restore the type, the limit and all three details. A change count of 0
    // shows that the exclusion has nothing left to be written.
    EXPECT_EQ(exc.state(), DataSetState::Browse);
    EXPECT_EQ(exc.fieldByName(QStringLiteral("id_tipo_excl_cobert")).asInteger(), 2);
    EXPECT_EQ(exc.fieldByName(QStringLiteral("nr_quant_por_ano")).asInteger(), 3);
    EXPECT_EQ(coluna(plano->cdsECatend, "id_tipo_atend"), QStringList{"4"});
    EXPECT_EQ(plano->cdsECespec.recordCount(), 1);
    EXPECT_EQ(plano->cdsECdiagnost.recordCount(), 1);
    EXPECT_EQ(exc.changeCount(), 0);

    // Confirmed: the care type goes, two others come, the rest stays.
    EXPECT_EQ(abrir(TfrmModDetalhe::ModoAlterar, [&](Janela *w, Form *ui) {
                  // Nothing is marked, so the current row goes back, which is care type 4. The
                  // list again has six rows, and rows 0 and 1 are Exame ambulatorial and
                  // Hospital-dia, saved below as types 2 and 8 with item 2.
                  w->actAtendUnselec->trigger();
                  marcar(ui->grdAtendDisponiveis, {0, 1});
                  w->actAtendSelec->trigger();
                  w->actConfirmar->trigger();
              }),
              QDialog::Accepted);
    gravarPlano();
    EXPECT_EQ(linhas(QStringLiteral("SELECT id_tipo_atend || '/' || id_item_excl_cobert AS T FROM RL_ATENDIMENTO_EXCL_COBERT "
                                    "WHERE id_excl_cobertura = 10 ORDER BY 1")),
              (QStringList{"2/2", "8/2"}));
    EXPECT_EQ(contar(QStringLiteral("SELECT count(*) AS N FROM RL_ESPECIALIDADE_EXCL_COBERT WHERE id_excl_cobertura = 10")), 1);
    EXPECT_EQ(contar(QStringLiteral("SELECT count(*) AS N FROM RL_DIAGNOSTICO_EXCL_COBERT WHERE id_excl_cobertura = 10")), 1);
}

TEST_F(FrmDExcCobertura, ConsultarShowsEachExclusionWithoutChangingAnything)
{
    gravarExclusoes();
    abrirPlanoEmEdicao();
    // Starts on exclusion 10, which has conditions, so that moving on leads to exclusion 11, which
    // is total and has none.
    plano->cdsExcCobert.first();
    EXPECT_EQ(abrir(TfrmModDetalhe::ModoConsultar, [&](Janela *w, Form *ui) {
                  EXPECT_EQ(w->windowTitle(), QStringLiteral("Exclusão de Cobertura [Consultar]"));
                  EXPECT_FALSE(ui->pnlTopo->isEnabled());
                  EXPECT_TRUE(ui->memOutras->isReadOnly());
                  for (QAction *acao : {w->actAtendSelec, w->actAtendSelecAll, w->actAtendUnselec, w->actAtendUnselecAll,
                                        w->actEspecSelec, w->actEspecSelecAll, w->actEspecUnselec, w->actEspecUnselecAll,
                                        w->actDiagnosticoSelec, w->actDiagnosticoSelecAll, w->actDiagnosticoUnselec,
                                        w->actDiagnosticoUnselecAll}) {
                      EXPECT_FALSE(acao->isEnabled()) << acao->objectName().toStdString();
                  }
                  EXPECT_EQ(w->cdsLocalAtend.recordCount(), 1);
                  EXPECT_TRUE(w->actProximo->isVisible());

                  w->actProximo->trigger();
                  EXPECT_EQ(ui->cmbItemExclusao->currentText(), QStringLiteral("Exames de diagnóstico por imagem"));
                  // The local lists must be reloaded for each exclusion shown; otherwise the care
                  // type of exclusion 10 would still appear under number 11.
                  EXPECT_TRUE(w->cdsLocalAtend.isEmpty());
                  EXPECT_FALSE(ui->pgcCondicoes->isVisible());
                  // Escape closes the window in this mode with the result Accepted, not Rejected.
                  QTest::keyClick(w, Qt::Key_Escape);
              }),
              QDialog::Accepted);
    EXPECT_EQ(plano->cdsExcCobert.changeCount(), 0);
    // The dataset must be writable once the window has closed, since the plan is still in edit and
    // other modes change the same dataset.
    EXPECT_FALSE(plano->cdsExcCobert.isReadOnly());
}

TEST_F(FrmDExcCobertura, ExcluirDeletesTheExclusionWithItsParts)
{
    gravarExclusoes();
    abrirPlanoEmEdicao();
    ASSERT_TRUE(plano->cdsExcCobert.locate(QStringLiteral("id_excl_cobertura"), 10));
    EXPECT_EQ(abrir(TfrmModDetalhe::ModoExcluir, [&](Janela *w, Form *ui) {
                  EXPECT_FALSE(ui->pnlTopo->isEnabled());
                  w->actExcluir->trigger();
              }),
              QDialog::Accepted);
    // Exclusion 11 is the one that remains. It has no detail rows, so all three detail tables must
    // be empty after the plan is saved.
    EXPECT_EQ(plano->cdsExcCobert.recordCount(), 1);
    EXPECT_FALSE(plano->cdsExcCobert.isReadOnly());
    gravarPlano();
    EXPECT_EQ(contar(QStringLiteral("SELECT count(*) AS N FROM TB_EXCLUSAO_COBERTURA")), 1);
    for (const char *tabela : {"RL_ATENDIMENTO_EXCL_COBERT", "RL_ESPECIALIDADE_EXCL_COBERT", "RL_DIAGNOSTICO_EXCL_COBERT"})
        EXPECT_EQ(contar(QStringLiteral("SELECT count(*) AS N FROM %1").arg(QLatin1String(tabela))), 0) << tabela;
}

TEST_F(FrmDExcCobertura, ConfirmAndNewAddsExclusionsWithConsecutiveIdentifiers)
{
    gravarExclusoes();
    abrirPlanoEmEdicao();
    abrir(TfrmModDetalhe::ModoNovo, [&](Janela *w, Form *ui) {
        // Each pass confirms one exclusion and goes straight on to a new one, which must start
        // blank: no care types, no item and the conditions hidden. The accented names are UTF-8
        // literals, hence the `fromUtf8` below.
        for (const char *item : {"Consultas médicas", "Fisioterapia"}) {
            escolher(ui->lkpTipoExclusao, QStringLiteral("Parcial"));
            escolher(ui->cmbItemExclusao, QString::fromUtf8(item));
            // Nothing is marked, so the first available care type is taken. It depends on the
            // item: type 1 for Consultas médicas and type 9 for Fisioterapia, as the last check
            // shows.
            w->actAtendSelec->trigger();
            w->actNovo->trigger();
            EXPECT_EQ(plano->cdsExcCobert.state(), DataSetState::Insert);
            EXPECT_TRUE(w->cdsLocalAtend.isEmpty());
            EXPECT_EQ(ui->cmbItemExclusao->currentIndex(), -1);
            EXPECT_FALSE(ui->pgcCondicoes->isVisible());
        }
        // Limpar drops what was chosen for the row it drops.
        escolher(ui->lkpTipoExclusao, QStringLiteral("Parcial"));
        escolher(ui->cmbItemExclusao, QStringLiteral("Fisioterapia"));
        w->actAtendSelecAll->trigger();
        w->actLimpar->trigger();
        EXPECT_TRUE(w->cdsLocalAtend.isEmpty());
        // Discards the row still being inserted, so no exclusion 14 appears below.
        w->actCancelar->trigger();
    });
    // Numbering continues from the highest stored identifier: 10 and 11 exist, so the two
    // confirmed exclusions get 12 and 13.
    EXPECT_EQ(coluna(plano->cdsExcCobert, "id_excl_cobertura"), (QStringList{"10", "11", "12", "13"}));
    gravarPlano();
    EXPECT_EQ(linhas(QStringLiteral("SELECT id_excl_cobertura || '/' || id_tipo_atend AS T FROM RL_ATENDIMENTO_EXCL_COBERT "
                                    "WHERE id_excl_cobertura > 11 ORDER BY 1")),
              (QStringList{"12/1", "13/9"}));
}

