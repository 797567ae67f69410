/*
 * Drives the health establishment window the way a user does, with keys, combo picks and actions,
 * and checks both the screen and the stored row. The fixture class opens the window from an action
 * of the list window and hands it to a lambda; the lambda must close it before the action returns.
 * Messages and focus requests are collected by the shared TestPresenter, so a test resets it
 * before a step whose messages it compares, and queues an answer before the act that raises a
 * question. Stored data is read back with SQL rather than through the window's datasets.
 */
#include "ControlRegistry.h"
#include "DataGrid.h"
#include "JanelasEstabFixture.h"
#include "ModalDriver.h"
#include "UFrameFiltro.h"
#include "UfrmDEstabSaude.h"
#include "UfrmDlgPlanoEstabSaude.h"
#include "UfrmLEstabSaude.h"
#include "ui_UfrmDEstabSaude.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

namespace {

// Types into the edit; letters with no key of their own are pasted.
void digitar(QLineEdit *edit, const QString &texto)
{
    // Selecting the old contents first makes the first key replace them. An empty text presses no
    // key and so clears nothing; a test that needs an empty box has to delete the selection
    // itself.
    edit->setFocus();
    edit->selectAll();
    // The char overload of keyClick carries Latin-1 only. "Á" (U+00C1) is still typed as a key,
    // while "Б" (U+0411) goes through insert(), with the modified flag set as typing would leave
    // it.
    for (const QChar letra : texto) {
        if (letra.unicode() < 0x100) {
            QTest::keyClick(edit, letra.toLatin1());
        } else {
            edit->insert(QString(letra));
            edit->setModified(true);
        }
    }
}

// Picks the entry as a user would.
void escolher(QComboBox *combo, const QString &texto)
{
    // The text has to match an entry exactly, case and accents included. A failed ASSERT returns
    // from this helper only, so the calling test goes on with the old choice.
    const int i = combo->findText(texto);
    ASSERT_GE(i, 0) << texto.toStdString();
    combo->setFocus();
    combo->setCurrentIndex(i);
    // Qt emits activated() for a user's choice but not for setCurrentIndex(), so it is emitted by
    // hand; without it, code that listens for the user's pick would not run.
    emit combo->activated(i);
}

// Shorthands over the fixture: opening the window, finding the control a rule pointed at, and
// reading expected values from the database.
class FrmDEstabSaude : public JanelasEstabFixture
{
protected:
    // Runs `usuario` on the establishment window the action opens, once it
    // is active; a window left open is a failure.
    void naJanela(QAction *acao, std::function<void(TfrmDEstabSaude *, Ui::frmDEstabSaude *)> usuario)
    {
        // Set by the handler and read after trigger() returns. It catches an action that opens
        // nothing, in which case the checks inside the lambda would be skipped without a failure.
        bool abriu = false;
        whenModal<TfrmDEstabSaude>([&](TfrmDEstabSaude *w) {
            abriu = true;
            if (!QTest::qWaitForWindowActive(w))
                ADD_FAILURE() << "the window did not become active";
            usuario(w, w->ui.get());
            // Runs even when an ASSERT ended the lambda early, since that leaves only the lambda.
            // Closing the window here ends its modal loop, so one failed check does not leave
            // trigger() waiting.
            if (w->isVisible()) {
                ADD_FAILURE() << "the window stayed open";
                w->done(QDialog::Rejected);
            }
        });
        acao->trigger();
        EXPECT_TRUE(abriu);
    }

    // The control the last failed rule put the cursor on.
    QWidget *controleFocado()
    {
        // Takes the last field asked for since the presenter was reset and maps it to the widget
        // registered for it on cdsEstabSaude. Null means that no rule asked for the focus.
        const QStringList campos = TestPresenter::global().focusedFields();
        return campos.isEmpty() ? nullptr : ControlRegistry::controlFor(estab->cdsEstabSaude, campos.last());
    }

    int municipiosDe(const QString &uf)
    {
        // Counted from the table itself, so the expectation follows the loaded municipalities
        // instead of a fixed number.
        return contar(QStringLiteral("SELECT count(*) AS N FROM MUNICIPIOSIBGE WHERE uf = '%1'").arg(uf));
    }

    QString linha(int id)
    {
        // In SQL a NULL operand turns the whole concatenation into NULL, so the contract type and
        // date, which are empty for an own establishment, are replaced by "-". The date is cut to
        // its first ten characters, which drops a time part.
        return texto(QStringLiteral("SELECT cd_cnpj_estab_saude || '|' || nm_razao_social_estab_saude || '|' || "
                                    "codigomunicipio || '|' || cd_tipo_estab_saude || '|' || "
                                    "COALESCE(CAST(cd_tipo_contrato_estab_saude AS TEXT), '-') || '|' || COALESCE(substr(dt_contrato_oper, 1, 10), "
                                    "'-') || '|' || lg_novo AS T FROM TB_ESTAB_SAUDE WHERE id_estab_saude = %1")
                         .arg(id));
    }
};

} // namespace

// Walks the rules in the order the window applies them, saves, then edits the same record twice.
// The later windows depend on the row the first one wrote.
TEST_F(FrmDEstabSaude, CreatedThroughTheWindowRuleByRuleThenChangedToOwn)
{
    QPointer<TfrmLEstabSaude> lista = new TfrmLEstabSaude;
    lista->show();
    // Read once, so that the dates typed and the stored date expected further down come from the
    // same day.
    const QDate hoje = QDate::currentDate();

    naJanela(lista->actNovo, [&](TfrmDEstabSaude *w, Ui::frmDEstabSaude *ui) {
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Estabelecimento de Saúde [Novo]"));
        EXPECT_EQ(ui->cmbUF->currentText(), QStringLiteral("AC"));
        // The municipality list is already narrowed to the state shown when the window opens,
        // before any choice is made.
        EXPECT_EQ(ui->lkpMunicipio->count(), municipiosDe(QStringLiteral("AC")));
        // In a Qt mask N takes a letter or a digit and 0 only a digit, so a CNPJ may hold letters
        // everywhere but in its two check digits. Only the start is compared, as a mask can end
        // with a blank-character suffix.
        EXPECT_TRUE(ui->DBedtCNPJ->inputMask().startsWith(QStringLiteral("NN.NNN.NNN/NNNN-00")))
            << ui->DBedtCNPJ->inputMask().toStdString();

        // Each step repairs only what the previous message complained about, so the next rule in
        // line is the one that fails; the steps cannot be reordered. 11111111111111 fails on its
        // check digits: the weighted sum of the first twelve is 58, 58 mod 11 is 3, and 11 - 3
        // gives 8, not 1. For 11222333000181 the sums 102 and 120 give 8 and 1, as typed. The name
        // mixes a quote, SQL wildcards and Cyrillic, which must be stored unchanged.
        const struct
        {
            std::function<void()> digitacao;
            const char *mensagem;
            QWidget *controle;
        } passos[] = {
            {[&] { digitar(ui->DBedtCNPJ, QStringLiteral("11111111111111")); }, "CNPJ inválido", ui->DBedtCNPJ},
            {[&] { digitar(ui->DBedtCNPJ, QStringLiteral("11222333000181")); },
             "Por favor, informe a razão social da entidade hospitalar.", ui->edtRazaoSocial},
            {[&] { digitar(ui->edtRazaoSocial, QStringLiteral("Hospital D'Ávila 100%_ Больница")); },
             "Por favor, informe o município onde se localiza a entidade hospitalar.", ui->lkpMunicipio},
            {[&] {
                 // The state goes first because choosing it refills the municipality list; São
                 // Paulo is picked from the list of SP.
                 escolher(ui->cmbUF, QStringLiteral("SP"));
                 EXPECT_EQ(ui->lkpMunicipio->count(), municipiosDe(QStringLiteral("SP")));
                 escolher(ui->lkpMunicipio, QStringLiteral("São Paulo"));
             },
             "Por favor, informe o Tipo de vínculo da entidade hospitalar com a operadora.", ui->lkpTipoVinculo},
            {[&] { escolher(ui->lkpTipoVinculo, QStringLiteral("Contratualizado")); },
             "Por favor, informe o Tipo de contratualização da entidade hospitalar com a operadora.",
             ui->lkpTipoContratacao},
            {[&] {
                 escolher(ui->lkpTipoContratacao, QStringLiteral("Direta"));
                 // Tomorrow is the nearest date the rule refuses. Today, typed after the loop, is
                 // the latest one it accepts, so both sides of the limit are covered.
                 digitar(ui->dteDataContrato->Editor(), hoje.addDays(1).toString(QStringLiteral("ddMMyyyy")));
             },
             "A Data do contrato não poderá ser superior à data atual.", ui->dteDataContrato->Editor()},
        };
        for (const auto &passo : passos) {
            // Drops the message and the focus request of the previous step; both comparisons below
            // expect what this confirmation alone produced.
            TestPresenter::global().reset();
            passo.digitacao();
            w->actConfirmar->trigger();
            EXPECT_EQ(TestPresenter::global().messageTexts(), QStringList{QString::fromUtf8(passo.mensagem)});
            EXPECT_EQ(controleFocado(), passo.controle) << passo.mensagem;
            EXPECT_TRUE(w->isVisible());
        }
        TestPresenter::global().reset();
        digitar(ui->dteDataContrato->Editor(), hoje.toString(QStringLiteral("ddMMyyyy")));
        w->actConfirmar->trigger();
        EXPECT_TRUE(TestPresenter::global().messages().isEmpty()) << TestPresenter::global().messageTexts().join('\n').toStdString();
    });
    // The CNPJ is stored without its punctuation. 2000 and D are what the choices Contratualizado
    // and Direta leave in the row.
    EXPECT_EQ(linha(1), QStringLiteral("11222333000181|Hospital D'Ávila 100%_ Больница|3550308|2000|D|%1|S")
                            .arg(hoje.toString(Qt::ISODate)));
    // The list behind the window has taken in the new record and stands on it, which the Alterar
    // action below relies on.
    EXPECT_EQ(lista->cdsLista.fieldByName(QStringLiteral("id_estab_saude")).asInteger(), 1);

    // Changing it: its state and that state's municipalities; an own
    // establishment loses its contract.
    naJanela(lista->actAlterar, [&](TfrmDEstabSaude *w, Ui::frmDEstabSaude *ui) {
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Estabelecimento de Saúde [Alterar]"));
        EXPECT_EQ(ui->cmbUF->currentText(), QStringLiteral("SP"));
        EXPECT_EQ(ui->lkpMunicipio->count(), municipiosDe(QStringLiteral("SP")));
        EXPECT_EQ(ui->lkpMunicipio->currentText(), QStringLiteral("São Paulo"));
        EXPECT_EQ(ui->DBedtCNPJ->text(), QStringLiteral("11.222.333/0001-81"));
        EXPECT_TRUE(ui->lkpTipoContratacao->isEnabled());
        // Its own CNPJ is not another's.
        ui->DBedtCNPJ->setFocus();
        // Moving the focus off the CNPJ is what sets off the duplicate check. The empty message
        // list checked after this window closes shows that the record was not matched against
        // itself.
        ui->edtRazaoSocial->setFocus();
        escolher(ui->lkpTipoVinculo, QStringLiteral("Próprio"));
        // The bond type takes effect at once, before saving: both contract controls are locked and
        // the chosen contract type is cleared.
        EXPECT_FALSE(ui->lkpTipoContratacao->isEnabled());
        EXPECT_FALSE(ui->dteDataContrato->isEnabled());
        EXPECT_EQ(ui->lkpTipoContratacao->currentIndex(), -1);
        w->actConfirmar->trigger();
    });
    // The presenter was last reset before the valid contract date was typed, so this covers the
    // whole second window as well.
    EXPECT_TRUE(TestPresenter::global().messages().isEmpty()) << TestPresenter::global().messageTexts().join('\n').toStdString();
    // Compared with the first save, the bond went from 2000 to 1000, and the contract type and
    // date became NULL, read here as "-".
    EXPECT_EQ(linha(1), QStringLiteral("11222333000181|Hospital D'Ávila 100%_ Больница|3550308|1000|-|-|S"));

    // Choosing another state drops the municipality.
    naJanela(lista->actAlterar, [&](TfrmDEstabSaude *w, Ui::frmDEstabSaude *ui) {
        escolher(ui->cmbUF, QStringLiteral("RJ"));
        EXPECT_EQ(ui->lkpMunicipio->currentIndex(), -1);
        EXPECT_EQ(ui->lkpMunicipio->count(), municipiosDe(QStringLiteral("RJ")));
        w->actConfirmar->trigger();
        // Compared before cancelling, because giving up changed data can raise a question of its
        // own and add a second text.
        EXPECT_EQ(TestPresenter::global().messageTexts(),
                  QStringList{"Por favor, informe o município onde se localiza a entidade hospitalar."});
        w->actCancelar->trigger();
    });
    EXPECT_EQ(linha(1), QStringLiteral("11222333000181|Hospital D'Ávila 100%_ Больница|3550308|1000|-|-|S"));
    // The municipality dataset belongs to dmMunicipio and outlives the window; a state filter left
    // on it would go on hiding rows after the window is gone.
    EXPECT_FALSE(dmMunicipio->cdsLkpMunicipios.isFiltered());
}

// Covers the start date from key press to stored value: accepted spellings first, then impossible
// dates, then the month the calendar opens on.
TEST_F(FrmDEstabSaude, DatesAreTypedKeyByKeyWithOrWithoutSeparatorsAndAnImpossibleOneKeepsTheCursor)
{
    gravarEstab(1, QStringLiteral("11222333000181"), QStringLiteral("Alfa"), TdmEstabSaude::VinculoContratualizado,
                QStringLiteral("1995-09-15"), QStringLiteral("1995-09-15"), QStringLiteral("D"));
    QPointer<TfrmLEstabSaude> lista = new TfrmLEstabSaude;
    lista->show();
    struct Caso
    {
        // The keys sent to the box, exactly as a user would press them.
        const char *digitado;
        const char *gravado; // the stored date, as the database holds it
    };
    // Day comes first, then month and year: 15031995 and 15/03/1995 both give 1995-03-15, and
    // 1/3/1995 is completed to 1995-03-01. An empty box is stored as NULL, read back as "-".
    const Caso casos[] = {
        {"15031995", "1995-03-15"}, {"15/03/1995", "1995-03-15"}, {"1/3/1995", "1995-03-01"},
        {"20/10/1996", "1996-10-20"}, {"", "-"},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.digitado);
        // Starts each case from a date that none of them expects, so a save that changed nothing
        // would show up as a failure.
        exec(QStringLiteral("UPDATE TB_ESTAB_SAUDE SET dt_vinculo_oper = '1995-09-15'"));
        // The row was changed behind the list's back; refreshing lets the window open on the new
        // value.
        lista->actAtualizarLista->trigger();
        naJanela(lista->actAlterar, [&](TfrmDEstabSaude *w, Ui::frmDEstabSaude *ui) {
            QLineEdit *inicio = ui->dteDataInicio->Editor();
            EXPECT_EQ(inicio->text(), QStringLiteral("15/09/1995"));
            inicio->setFocus();
            inicio->selectAll();
            // Empties the box explicitly. In the case with no keys to send, the old date would
            // otherwise stay and be saved again.
            QTest::keyClick(inicio, Qt::Key_Delete);
            QTest::keyClicks(inicio, QString::fromLatin1(caso.digitado));
            QTest::keyClick(inicio, Qt::Key_Tab);
            EXPECT_FALSE(inicio->hasFocus()) << "Tab leaves the box";
            w->actConfirmar->trigger();
        });
        EXPECT_TRUE(TestPresenter::global().messages().isEmpty())
            << TestPresenter::global().messageTexts().join('\n').toStdString();
        EXPECT_EQ(texto(QStringLiteral("SELECT COALESCE(substr(dt_vinculo_oper, 1, 10), '-') AS T FROM TB_ESTAB_SAUDE")),
                  QString::fromLatin1(caso.gravado));
    }

    // The last case above left the date NULL. A known date is put back so that the final query can
    // show that no refused text was saved.
    exec(QStringLiteral("UPDATE TB_ESTAB_SAUDE SET dt_vinculo_oper = '1995-09-15'"));
    lista->actAtualizarLista->trigger();
    // A day February does not have, numbers outside any calendar, and a date without its year.
    for (const char *impossivel : {"31/02/1995", "99/99/9999", "15/03"}) {
        SCOPED_TRACE(impossivel);
        TestPresenter::global().reset();
        naJanela(lista->actAlterar, [&](TfrmDEstabSaude *w, Ui::frmDEstabSaude *ui) {
            QLineEdit *inicio = ui->dteDataInicio->Editor();
            inicio->setFocus();
            inicio->selectAll();
            QTest::keyClick(inicio, Qt::Key_Delete);
            QTest::keyClicks(inicio, QString::fromLatin1(impossivel));
            // The text is taken from the box rather than from the keys sent, as the message quotes
            // what the box holds.
            const QString digitado = inicio->text();
            QTest::keyClick(inicio, Qt::Key_Tab);
            ASSERT_EQ(TestPresenter::global().messages().size(), 1);
            EXPECT_TRUE(TestPresenter::global().messages().first().text.startsWith(
                QStringLiteral("\"%1\" não é uma data válida.").arg(digitado)));
            EXPECT_TRUE(inicio->hasFocus()) << "the cursor stays in the box";
            EXPECT_EQ(inicio->text(), digitado);
            // Confirming does not save it either.
            w->actConfirmar->trigger();
            EXPECT_TRUE(w->isVisible());
            // Queued before the cancel, which asks about the typed change; the window has to close
            // for naJanela to pass.
            TestPresenter::global().answer(ModalResult::Yes);
            w->actCancelar->trigger();
        });
    }
    EXPECT_EQ(texto(QStringLiteral("SELECT COALESCE(substr(dt_vinculo_oper, 1, 10), '-') AS T FROM TB_ESTAB_SAUDE")),
              QStringLiteral("1995-09-15"));

    // The calendar opens on the month of the date, or on this month.
    naJanela(lista->actAlterar, [&](TfrmDEstabSaude *w, Ui::frmDEstabSaude *ui) {
        // Only the year and month of the second value are compared, so its day does not matter.
        // The name texto stands for the loop's string here and hides the fixture's query method.
        for (const auto &[texto, mes] : {std::pair{"15/09/1995", QDate(1995, 9, 1)}, {"", QDate::currentDate()}}) {
            ui->dteDataInicio->Editor()->setText(QString::fromLatin1(texto));
            ui->dteDataInicio->AbrirCalendario();
            auto *calendario = ui->dteDataInicio->findChild<QCalendarWidget *>(QStringLiteral("calendario"));
            ASSERT_NE(calendario, nullptr);
            EXPECT_EQ(calendario->yearShown(), mes.year());
            EXPECT_EQ(calendario->monthShown(), mes.month());
            calendario->window()->close();
            // Carries out a pending deleteLater() at once. Otherwise the next round's findChild()
            // could return the calendar just closed.
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        TestPresenter::global().answer(ModalResult::Yes);
        w->actCancelar->trigger();
    });
}

// The lock on the contract has to follow the bond type not only when the user picks it, but also
// when undo or a new record changes it underneath.
TEST_F(FrmDEstabSaude, TheContractFollowsTheBondTypeThroughUndoAndANewRecord)
{
    gravarEstab(1, QStringLiteral("11222333000181"), QStringLiteral("Alfa"), TdmEstabSaude::VinculoContratualizado,
                QStringLiteral("1995-09-15"), QStringLiteral("1995-09-15"), QStringLiteral("D"));
    QPointer<TfrmLEstabSaude> lista = new TfrmLEstabSaude;
    lista->show();
    naJanela(lista->actAlterar, [&](TfrmDEstabSaude *w, Ui::frmDEstabSaude *ui) {
        EXPECT_TRUE(ui->lkpTipoContratacao->isEnabled());
        EXPECT_TRUE(ui->dteDataContrato->isEnabled());
        escolher(ui->lkpTipoVinculo, QStringLiteral("Próprio"));
        EXPECT_FALSE(ui->lkpTipoContratacao->isEnabled());
        EXPECT_FALSE(ui->dteDataContrato->isEnabled());
        w->actDesfazer->trigger();
        EXPECT_EQ(ui->lkpTipoVinculo->currentText(), QStringLiteral("Contratualizado"));
        EXPECT_TRUE(ui->lkpTipoContratacao->isEnabled());
        EXPECT_TRUE(ui->dteDataContrato->isEnabled());
        // Enabled and read-only are separate states in Qt; an enabled editor that stayed read-only
        // would still refuse typing, so both are checked.
        EXPECT_FALSE(ui->dteDataContrato->Editor()->isReadOnly());
        EXPECT_EQ(ui->dteDataContrato->Editor()->text(), QStringLiteral("15/09/1995"));
        w->actCancelar->trigger();
    });

    naJanela(lista->actNovo, [&](TfrmDEstabSaude *w, Ui::frmDEstabSaude *ui) {
        digitar(ui->DBedtCNPJ, QStringLiteral("11444777000161"));
        digitar(ui->edtRazaoSocial, QStringLiteral("Beta"));
        escolher(ui->cmbUF, QStringLiteral("SP"));
        escolher(ui->lkpMunicipio, QStringLiteral("São Paulo"));
        escolher(ui->lkpTipoVinculo, QStringLiteral("Próprio"));
        EXPECT_FALSE(ui->dteDataContrato->isEnabled());
        // Saves Beta and goes on to an empty record in the same window. Beta was Próprio, so the
        // contract controls are locked at this moment and have to open again.
        w->actNovo->trigger();
        EXPECT_TRUE(TestPresenter::global().messages().isEmpty())
            << TestPresenter::global().messageTexts().join('\n').toStdString();
        // The new, empty record has no bond type yet: its contract is open.
        EXPECT_EQ(ui->lkpTipoVinculo->currentIndex(), -1);
        EXPECT_TRUE(ui->lkpTipoContratacao->isEnabled());
        EXPECT_TRUE(ui->dteDataContrato->isEnabled());
        w->actCancelar->trigger();
    });
    // Alfa and Beta; the empty record that was cancelled left no row.
    EXPECT_EQ(contar(QStringLiteral("SELECT count(*) AS N FROM TB_ESTAB_SAUDE")), 2);
}

// Two establishments, of which only the second is linked to a plan, serve the duplicate check, the
// viewing and both deletions.
TEST_F(FrmDEstabSaude, DuplicateCnpjLinkedDeletionAndViewing)
{
    gravarEstab(1, QStringLiteral("11222333000181"), QStringLiteral("Alfa"));
    gravarEstab(2, QStringLiteral("12ABC34501DE35"), QStringLiteral("Beta"));
    gravarPlanoValido(1, QStringLiteral("A"));
    exec(QStringLiteral("INSERT INTO RL_PLANO_ESTAB_SAUDE VALUES (1, 2)"));
    QPointer<TfrmLEstabSaude> lista = new TfrmLEstabSaude;
    lista->show();

    naJanela(lista->actNovo, [&](TfrmDEstabSaude *w, Ui::frmDEstabSaude *ui) {
        digitar(ui->DBedtCNPJ, QStringLiteral("12ABC34501DE35"));
        ui->edtRazaoSocial->setFocus();
        EXPECT_EQ(TestPresenter::global().messageTexts(), QStringList{"CNPJ já cadastrado."});
        // Lets the event loop run before the focus is read, so that a focus change queued while
        // the edit was being left has taken effect.
        QTest::qWait(20);
        EXPECT_TRUE(ui->DBedtCNPJ->hasFocus());
        w->actCancelar->trigger();
    });
    // Leaving with Esc straight from the CNPJ asks only whether to give it up.
    for (const bool desistir : {false, true}) {
        TestPresenter::global().reset();
        naJanela(lista->actNovo, [&](TfrmDEstabSaude *w, Ui::frmDEstabSaude *ui) {
            digitar(ui->DBedtCNPJ, QStringLiteral("12ABC34501DE35"));
            // The question is raised inside the key press, so its answer has to be waiting
            // beforehand.
            TestPresenter::global().answer(desistir ? ModalResult::Yes : ModalResult::No);
            QTest::keyClick(ui->DBedtCNPJ, Qt::Key_Escape);
            // The CNPJ typed is already taken, yet no duplicate message may appear beside the
            // question when the user is on the way out.
            EXPECT_EQ(TestPresenter::global().messageTexts(),
                      QStringList{"Deseja realmente abandonar as alterações realizadas ?"});
            EXPECT_EQ(w->isVisible(), !desistir);
            // After No the window is still open by design. It is closed here with a Yes, since
            // naJanela counts an open window as a failure.
            if (w->isVisible()) {
                TestPresenter::global().answer(ModalResult::Yes);
                w->actCancelar->trigger();
            }
        });
    }
    EXPECT_EQ(contar(QStringLiteral("SELECT count(*) AS N FROM TB_ESTAB_SAUDE")), 2);

    // Viewing walks the list and shows each one's state; nothing can be typed.
    lista->cdsLista.first();
    naJanela(lista->actConsultar, [&](TfrmDEstabSaude *w, Ui::frmDEstabSaude *ui) {
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Estabelecimento de Saúde [Consultar]"));
        EXPECT_EQ(ui->edtRazaoSocial->text(), QStringLiteral("Alfa"));
        // Open to be read and copied, closed to changes.
        EXPECT_TRUE(ui->edtRazaoSocial->isEnabled());
        EXPECT_TRUE(ui->edtRazaoSocial->isReadOnly());
        EXPECT_TRUE(ui->DBedtCNPJ->isReadOnly());
        EXPECT_FALSE(ui->lkpTipoVinculo->isEnabled());
        EXPECT_FALSE(ui->edtCNES->isEnabled());
        w->actProximo->trigger();
        EXPECT_EQ(ui->edtRazaoSocial->text(), QStringLiteral("Beta"));
        EXPECT_EQ(ui->cmbUF->currentText(), QStringLiteral("SP"));
        EXPECT_EQ(ui->lkpMunicipio->currentText(), QStringLiteral("São Paulo"));
        w->actConfirmar->trigger();
    });

    // The list is not repositioned before deleting. Viewing moved on to Beta and left the list
    // there, and Beta is the one linked to plan 1, so the refusal depends on that position.
    TestPresenter::global().reset();
    // The refusal leaves the window open on the record.
    naJanela(lista->actExcluir, [&](TfrmDEstabSaude *w, Ui::frmDEstabSaude *) {
        w->actExcluir->trigger();
        EXPECT_TRUE(w->isVisible());
        w->actCancelar->trigger();
    });
    EXPECT_EQ(TestPresenter::global().messageTexts(),
              QStringList{"Este estabelecimento de saúde não pode ser excluído, pois faz parte da rede hospitalar de "
                          "algum plano."});
    EXPECT_EQ(contar(QStringLiteral("SELECT count(*) AS N FROM TB_ESTAB_SAUDE WHERE id_estab_saude = 2")), 1);

    // With the link gone the same deletion goes through, which ties the refusal to the link and to
    // nothing else in the record.
    exec(QStringLiteral("DELETE FROM RL_PLANO_ESTAB_SAUDE"));
    lista->cdsLista.locate(QStringLiteral("id_estab_saude"), 2);
    naJanela(lista->actExcluir, [&](TfrmDEstabSaude *w, Ui::frmDEstabSaude *) { w->actExcluir->trigger(); });
    EXPECT_EQ(contar(QStringLiteral("SELECT count(*) AS N FROM TB_ESTAB_SAUDE WHERE id_estab_saude = 2")), 0);
    // The list drops the deleted row by itself; no refresh is triggered here.
    EXPECT_EQ(lista->cdsLista.recordCount(), 1);
}

// Follows one establishment through three windows: created in the detail window, found through the
// list's filter, then linked in the batch dialog.
TEST_F(FrmDEstabSaude, CreatedFoundThroughTheFilterAndLinkedToTwoPlans)
{
    gravarPlanoValido(1, QStringLiteral("A"));
    gravarPlanoValido(2, QStringLiteral("B"));
    gravarPlanoValido(3, QStringLiteral("C"));
    gravarEstab(1, QStringLiteral("11222333000181"), QStringLiteral("Outro"));
    QPointer<TfrmLEstabSaude> lista = new TfrmLEstabSaude;
    lista->show();
    naJanela(lista->actNovo, [&](TfrmDEstabSaude *w, Ui::frmDEstabSaude *ui) {
        digitar(ui->DBedtCNPJ, QStringLiteral("12ABC34501DE35"));
        digitar(ui->edtRazaoSocial, QStringLiteral("Santa Casa d'Ávila"));
        escolher(ui->cmbUF, QStringLiteral("SP"));
        escolher(ui->lkpMunicipio, QStringLiteral("Campinas"));
        escolher(ui->lkpTipoVinculo, QStringLiteral("Próprio"));
        w->actConfirmar->trigger();
    });
    lista->FrameFiltro1->SelecionarCampo(QStringLiteral("nm_razao_social_estab_saude"));
    // Lower case and ending in a quote, this must still find "Santa Casa d'Ávila" and leave
    // "Outro" out: the search ignores case and treats the quote as plain text.
    lista->FrameFiltro1->EdtString->setText(QStringLiteral("santa casa d'"));
    lista->actFiltroExec->trigger();
    ASSERT_EQ(lista->cdsLista.recordCount(), 1);
    const int id = lista->cdsLista.fieldByName(QStringLiteral("id_estab_saude")).asInteger();
    EXPECT_EQ(id, 2);

    TfrmDlgPlanoEstabSaude dialogo;
    dialogo.show();
    // Rows 0 and 2 are plans 1 and 3, with plan 2 left out on purpose. The Select flag adds to the
    // selection, so the second row does not replace the first.
    for (int linha : {0, 2})
        dialogo.grdPlanoDisp->selectionModel()->select(dialogo.grdPlanoDisp->model()->index(linha, 0),
                                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
    dialogo.actPlanoSelec->trigger();
    // No grid selection is made for the establishment; the dataset's current record is what the
    // next action moves.
    dialogo.cdsEstabDisp.locate(QStringLiteral("id_estab_saude"), id);
    dialogo.actEstabSelec->trigger();
    dialogo.actConfirmar->trigger();
    // Two plans times one establishment make two links. The stored pairs below show that plan 2
    // received none.
    EXPECT_EQ(TestPresenter::global().messageTexts().last(),
              QStringLiteral("2 vínculos de rede hospitalar incluídos com sucesso.\rNenhum erro ocorrido."));
    EXPECT_EQ(juntar(QStringLiteral("SELECT id_plano_antigo || '-' || id_estab_saude FROM RL_PLANO_ESTAB_SAUDE "
                                    "ORDER BY id_plano_antigo, id_estab_saude")),
              QStringLiteral("1-2,3-2"));
}
