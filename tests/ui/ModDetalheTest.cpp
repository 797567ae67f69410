/*
 * Tests the base detail window through a small concrete one, TfrmDHospital, over a test database
 * of hospitals and beds. abrir() plays the list window's part: it hands over the list, the mode
 * and the key, registers the user's actions and then runs the window modally. Modes 1 to 4 are
 * new, view, change and delete. Edits travel from the bound controls into cdsHosp and from there
 * to the database, so the tests compare the controls, the dataset's state, the stored rows and the
 * list. TestPresenter records messages and supplies answers, and its state is reset before each
 * test.
 */
#include "LineEditBinder.h"
#include "ModDetalhe.h"
#include "ModalDriver.h"
#include "TestDatabase.h"
#include "TestPresenter.h"
#include "UfrmTratarErroClientDataSet.h"
#include "data/DataSource.h"
#include "data/Field.h"

#include <QAction>
#include <QFormLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>

namespace {

// The one bed belongs to hospital 1, so deleting that hospital breaks the foreign key, while
// hospital 3 can be deleted. The deletion test relies on both.
const QStringList esquema{
    QStringLiteral("CREATE TABLE TB_HOSP (id INT NOT NULL PRIMARY KEY, nome VARCHAR(40), cidade VARCHAR(30))"),
    QStringLiteral("CREATE TABLE TB_LEITO (id_leito INT PRIMARY KEY, id_hosp INT NOT NULL REFERENCES TB_HOSP(id))"),
    QStringLiteral("INSERT INTO TB_HOSP VALUES (1, 'Hospital A', 'Recife'), (2, 'Hospital B', 'Santos'), "
                   "(3, 'Clínica C', 'Olinda')"),
    QStringLiteral("INSERT INTO TB_LEITO VALUES (10, 1)"),
};

// A concrete detail window as the program's are: a caption, its dataset,
// its key and three bound edits.
class TfrmDHospital : public TfrmModDetalhe
{
    Q_OBJECT

public:
    explicit TfrmDHospital(ClientDataSet &cdsHosp)
    {
        setWindowTitle(QStringLiteral("Hospital"));
        // The detail dataset comes from outside and outlives the window, so anything the window
        // changes on it, such as read-only flags, is still visible to the tests afterwards.
        DefinirDataSetDetalhe(&cdsHosp);
        ChaveCampo = QStringList{QStringLiteral("id")};
        auto *formulario = new QFormLayout(pnlDetalhe);
        edtId = editar(formulario, QStringLiteral("Código"), QStringLiteral("id"));
        edtNome = editar(formulario, QStringLiteral("Nome"), QStringLiteral("nome"));
        edtCidade = editar(formulario, QStringLiteral("Cidade"), QStringLiteral("cidade"));
    }

    // Counts how often the base reports a completed save, which lets a test tell a refused save
    // from a successful one.
    void DepoisDeGravar() override { ++gravacoes; }

    QLineEdit *edtId;
    QLineEdit *edtNome;
    QLineEdit *edtCidade;
    int gravacoes = 0;
    int exibicoes = 0;

protected:
    void showEvent(QShowEvent *event) override
    {
        // Counts the times the window is really shown; a window that refuses to open must leave
        // this at 0.
        ++exibicoes;
        TfrmModDetalhe::showEvent(event);
    }

private:
    QLineEdit *editar(QFormLayout *formulario, const QString &rotulo, const QString &campo)
    {
        auto *edit = new QLineEdit(pnlDetalhe);
        formulario->addRow(rotulo, edit);
        new LineEditBinder(edit, dtsDetalhe, campo);
        return edit;
    }
};

// Types into the edit as a user would, the cursor in it.
void digitar(QLineEdit *edit, const QString &texto)
{
    edit->setFocus();
    // Selecting everything first makes the typed text replace the old content. Keys sent to a
    // read-only edit are ignored by it, which the change test uses.
    edit->selectAll();
    QTest::keyClicks(edit, texto);
}

class ModDetalhe : public ::testing::Test
{
protected:
    // Builds the two datasets a list and its detail window share: cdsHosp reads one record by :ID,
    // and cdsLista holds the whole list. The list is opened here, so rows later changed directly
    // through db stay unseen by it until it is refreshed.
    ModDetalhe() : db(esquema, QStringLiteral("detalhe_test")), dspHosp(db.connection()), dspLista(db.connection())
    {
        TestPresenter::global().reset();
        dspHosp.setSql(QStringList{QStringLiteral("SELECT * FROM TB_HOSP"), QStringLiteral("WHERE id = :ID")});
        cdsHosp.setProvider(&dspHosp);
        cdsHosp.addField({.name = QStringLiteral("id"), .displayLabel = QStringLiteral("Código")});
        // Marked as required and given a label different from its column name, so the refusal
        // message can be seen to quote the label.
        cdsHosp.addField(
            {.name = QStringLiteral("nome"), .displayLabel = QStringLiteral("Nome do hospital"), .required = true});
        dspLista.setSql(QStringLiteral("SELECT id, nome FROM TB_HOSP ORDER BY id"));
        cdsLista.setProvider(&dspLista);
        cdsLista.open();
    }

    // Opens the window as a list does, runs `usuario` on it once it is up
    // and active (typing reaches the controls and leaving them writes), and
    // gives the window's result. A window the user left open is a failure,
    // closed so that the test ends.
    int abrir(TfrmDHospital &janela, int modo, const QVariant &chave, std::function<void(TfrmDHospital *)> usuario)
    {
        janela.DefinirDataSetLista(&cdsLista);
        janela.DefinirModo(modo);
        janela.ChaveValor = QVariantList{chave};
        // Registered before exec(), which blocks until the window closes; the callback then runs
        // inside that call.
        whenModal<TfrmDHospital>([usuario = std::move(usuario)](TfrmDHospital *w) {
            if (!QTest::qWaitForWindowActive(w))
                ADD_FAILURE() << "the window did not become active";
            usuario(w);
            // Without this a test that forgets to close its window would hang in exec() instead of
            // failing.
            if (w->isVisible()) {
                ADD_FAILURE() << "the window stayed open";
                w->done(QDialog::Rejected);
            }
        });
        // A chave of QVariant(), as the new-record tests pass, still reaches the window as a list
        // of one null value.
        return janela.exec();
    }

    // Answers the next save-error window with a choice, recording its text.
    void escolherNoTratamento(const char *opcao, QString *texto, bool confirmar = true)
    {
        // Everything is captured by copy, including the pointer, so the QString behind texto must
        // still exist when the error window appears.
        whenModal<TfrmTratarErroClientDataSet>([=](TfrmTratarErroClientDataSet *tela) {
            *texto = tela->findChild<QPlainTextEdit *>(QStringLiteral("memErro"))->toPlainText();
            tela->findChild<QRadioButton *>(QString::fromLatin1(opcao))->setChecked(true);
            // With confirmar false the window is closed after the option was picked, which shows
            // that the choice counts only with OK.
            if (confirmar)
                tela->findChild<QPushButton *>(QStringLiteral("btnOk"))->click();
            else
                tela->close();
        });
    }

    // Rows come back as text with fields joined by '|' and a missing value written as null, for
    // example "4|Hospital D|null".
    QStringList hospitais() { return db.rows(QStringLiteral("SELECT id, nome, cidade FROM TB_HOSP ORDER BY id")); }

    // Declared first because the providers are built from its connection, and destroyed last,
    // after the datasets and providers that use it.
    TestDatabase db;
    DataSetProvider dspHosp;
    DataSetProvider dspLista;
    ClientDataSet cdsHosp{QStringLiteral("cdsHosp")};
    ClientDataSet cdsLista{QStringLiteral("cdsLista")};
};

const QStringList hospitaisIniciais{"1|Hospital A|Recife", "2|Hospital B|Santos", "3|Clínica C|Olinda"};

} // namespace

TEST_F(ModDetalhe, EachModeSetsItsCaptionPanelsAndActions)
{
    struct Caso
    {
        int modo;
        bool comLista;
        const char *titulo;
        QStringList paineis;
        QStringList acoes;
        bool navegacaoVisivel;
    };
    // View mode appears twice because navigation depends on the list: without one the arrows are
    // hidden and confirming is the one action left enabled.
    const Caso casos[] = {
        {1, true, "Hospital [Novo]", {"pnlLimpar", "pnlConfirmarNovo", "pnlConfirmar", "pnlCancelar"},
         {"actLimpar", "actNovo", "actConfirmar", "actCancelar"}, true},
        {2, true, "Hospital [Consultar]", {"pnlConfirmar"},
         {"actPrimeiro", "actAnterior", "actProximo", "actUltimo", "actConfirmar"}, true},
        {2, false, "Hospital [Consultar]", {"pnlConfirmar"}, {"actConfirmar"}, false},
        {3, true, "Hospital [Alterar]", {"pnlDesfazer", "pnlConfirmar", "pnlCancelar"},
         {"actDesfazer", "actConfirmar", "actCancelar"}, true},
        {4, true, "Hospital [Excluir]", {"pnlExcluir", "pnlCancelar"}, {"actExcluir", "actCancelar"}, true},
    };
    const QStringList todosPaineis{"pnlDesfazer",      "pnlExcluir",   "pnlLimpar",
                                   "pnlConfirmarNovo", "pnlConfirmar", "pnlCancelar"};
    for (const Caso &caso : casos) {
        TfrmDHospital janela(cdsHosp);
        if (caso.comLista)
            janela.DefinirDataSetLista(&cdsLista);
        janela.ChaveValor = QVariantList{1};
        // Going through change mode first proves that the second call undoes what the first one
        // set: the caption must not end up with two suffixes, nor a panel of mode 3 stay visible.
        janela.DefinirModo(3);
        janela.DefinirModo(caso.modo);
        EXPECT_EQ(janela.windowTitle().toStdString(), caso.titulo);
        QStringList visiveis;
        // The window is not shown in this test, so isVisible() would be false for every panel;
        // isHidden() tells whether the panel itself was switched off.
        for (const QString &painel : todosPaineis)
            if (!janela.findChild<QWidget *>(painel)->isHidden())
                visiveis << painel;
        EXPECT_EQ(visiveis, caso.paineis) << caso.titulo;
        QStringList habilitadas;
        for (QAction *acao : {janela.actPrimeiro, janela.actAnterior, janela.actProximo, janela.actUltimo,
                              janela.actDesfazer, janela.actExcluir, janela.actLimpar, janela.actNovo,
                              janela.actConfirmar, janela.actCancelar})
            if (acao->isEnabled())
                habilitadas << acao->objectName();
        EXPECT_EQ(habilitadas, caso.acoes) << caso.titulo;
        // The action and its button are checked separately, since hiding one need not hide the
        // other.
        EXPECT_EQ(janela.actProximo->isVisible(), caso.navegacaoVisivel) << caso.titulo;
        EXPECT_EQ(!janela.findChild<QWidget *>(QStringLiteral("spbProximo"))->isHidden(), caso.navegacaoVisivel);
        EXPECT_TRUE(janela.actImprimirTela->isEnabled());
    }
    EXPECT_TRUE(TestPresenter::global().messages().isEmpty());
}

// WCAG's contrast ratio of two colours.
double contraste(const QColor &a, const QColor &b)
{
    // Weighs the linearised channels into one brightness between 0 for black and 1 for white.
    const auto luminancia = [](const QColor &c) {
        const auto canal = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * canal(c.redF()) + 0.7152 * canal(c.greenF()) + 0.0722 * canal(c.blueF());
    };
    const double l1 = luminancia(a);
    const double l2 = luminancia(b);
    // The lighter colour goes on top, so the order of the arguments does not matter. Black on
    // white gives (1 + 0.05) / (0 + 0.05) = 21, and two equal colours give 1.
    return (std::max(l1, l2) + 0.05) / (std::min(l1, l2) + 0.05);
}

TEST_F(ModDetalhe, ConsultarShowsItsDisabledValuesReadably)
{
    TfrmDHospital janela(cdsHosp);
    janela.DefinirDataSetLista(&cdsLista);
    janela.ChaveValor = QVariantList{1};
    janela.DefinirModo(2);
    janela.show();
    // As the program's windows disable the record's controls there.
    janela.edtNome->setEnabled(false);
    const QPalette cores = janela.edtNome->palette();
    // Compares text and background from the disabled colour group, as that is what the user reads
    // here; 4.5 is the usual minimum ratio for normal-sized text.
    EXPECT_GE(contraste(cores.color(QPalette::Disabled, QPalette::Text), cores.color(QPalette::Disabled, QPalette::Base)),
              4.5);
    const QPalette painel = janela.pnlDetalhe->palette();
    EXPECT_GE(contraste(painel.color(QPalette::Disabled, QPalette::WindowText),
                        painel.color(QPalette::Disabled, QPalette::Window)),
              4.5);
}

TEST_F(ModDetalhe, ActionsCarryTheirHintsAndShortcuts)
{
    TfrmDHospital janela(cdsHosp);
    const struct
    {
        // The four navigation actions name their keys in the hint but have no shortcut set on the
        // action, so the expected text is empty; the keys themselves are tried in the view-mode
        // test.
        QAction *acao;
        const char *dica;
        const char *atalho;
    } casos[] = {
        {janela.actConfirmar, "confirmar", "Ctrl+S"},
        {janela.actNovo, "confirmar e adicionar um novo", "Ctrl+F"},
        {janela.actLimpar, "limpar", "Ctrl+L"},
        {janela.actDesfazer, "desfazer (atualizar)", "Ctrl+Z"},
        {janela.actExcluir, "excluir", "Ctrl+E"},
        {janela.actCancelar, "cancelar", "Ctrl+X"},
        {janela.actImprimirTela, "Imprime a tela atual", "Ctrl+P"},
        {janela.actPrimeiro, "vai para o primeiro registro [Ctrl+Seta para cima]", ""},
        {janela.actAnterior, "vai para o registro anterior  [Ctrl+Seta para esquerda]", ""},
        {janela.actProximo, "vai para o próximo registro [Ctrl+Seta para direita]", ""},
        {janela.actUltimo, "vai para o último registro [Ctrl+Seta para baixo]", ""},
    };
    for (const auto &caso : casos) {
        EXPECT_EQ(caso.acao->toolTip().toStdString(), caso.dica);
        EXPECT_EQ(caso.acao->shortcut().toString().toStdString(), caso.atalho) << caso.dica;
    }
    // Until a mode is set, the caption stays as the window gave it, without a suffix.
    EXPECT_EQ(janela.windowTitle(), QStringLiteral("Hospital"));
}

TEST_F(ModDetalhe, AKeyThatNoLongerExistsIsNotShownAndTheListIsRefreshed)
{
    for (const int modo : {2, 3, 4}) {
        TestPresenter::global().reset();
        // The previous pass deleted this row, so it is put back and the list refreshed to hold
        // three hospitals before the row vanishes again behind the list's back.
        db.exec(QStringLiteral("INSERT OR REPLACE INTO TB_HOSP VALUES (2, 'Hospital B', 'Santos')"));
        cdsLista.refresh();
        db.exec(QStringLiteral("DELETE FROM TB_HOSP WHERE id = 2")); // another user, meanwhile
        TfrmDHospital janela(cdsHosp);
        janela.DefinirDataSetLista(&cdsLista);
        janela.DefinirModo(modo);
        janela.ChaveValor = QVariantList{2};
        EXPECT_EQ(janela.exec(), QDialog::Rejected) << modo;
        // The missing record is noticed before the window is shown, so exec() returns on its own
        // and no user callback is registered.
        EXPECT_EQ(janela.exibicoes, 0) << modo;
        EXPECT_EQ(TestPresenter::global().messageTexts(), QStringList{"O registro não foi encontrado"}) << modo;
        EXPECT_EQ(TestPresenter::global().messages().value(0).type, MsgDlgType::Error);
        // Three rows would mean that the list still offers the deleted hospital.
        EXPECT_EQ(cdsLista.recordCount(), 2) << "the list was not refreshed, mode " << modo;
    }
}

TEST_F(ModDetalhe, WithoutADetailDataSetTheWindowTellsTheDeveloperAndIsNotShown)
{
    TfrmDHospital janela(cdsHosp);
    // Takes away the dataset the constructor had set; the check has to come before any record is
    // opened, and exec() returns without showing the window.
    janela.DefinirDataSetDetalhe(nullptr);
    janela.DefinirModo(1);
    EXPECT_EQ(janela.exec(), QDialog::Rejected);
    EXPECT_EQ(janela.exibicoes, 0);
    EXPECT_EQ(TestPresenter::global().messageTexts(),
              QStringList{"Caro DESENVOLVEDOR...\nVc precisa informar o DataSet do DataSource da tela detalhe"});
}

TEST_F(ModDetalhe, CancellingAsksOnlyWhenSomethingWasTyped)
{
    TfrmDHospital vazia(cdsHosp);
    // Nothing was typed, so cancelling closes at once without a question, and the detail dataset
    // is closed along with the window.
    EXPECT_EQ(abrir(vazia, 1, QVariant(), [](TfrmDHospital *w) { w->actCancelar->trigger(); }), QDialog::Rejected);
    EXPECT_TRUE(TestPresenter::global().messages().isEmpty());
    EXPECT_FALSE(cdsHosp.isActive());

    TfrmDHospital digitada(cdsHosp);
    bool abertaAposNao = false;
    const int resultado = abrir(digitada, 1, QVariant(), [&](TfrmDHospital *w) {
        digitar(w->edtNome, QStringLiteral("Hospital D"));
        // This answer serves the first question. After it the window must still be open, with the
        // typed name and the cursor where they were.
        TestPresenter::global().answer(ModalResult::No);
        w->actCancelar->trigger();
        abertaAposNao = w->isVisible();
        EXPECT_EQ(w->edtNome->text(), QStringLiteral("Hospital D"));
        EXPECT_EQ(w->focusWidget(), w->edtNome);
        QTest::keyClick(w->edtNome, Qt::Key_Escape); // the same question, answered Yes
    });
    EXPECT_TRUE(abertaAposNao);
    EXPECT_EQ(resultado, QDialog::Rejected);
    // Both the action and Escape lead to the same question, so its text is recorded twice, and
    // nothing reaches the database.
    EXPECT_EQ(TestPresenter::global().messageTexts(),
              QStringList(2, QStringLiteral("Deseja realmente abandonar as alterações realizadas ?")));
    EXPECT_EQ(TestPresenter::global().messages().value(0).type, MsgDlgType::Confirmation);
    EXPECT_EQ(TestPresenter::global().messages().value(0).buttons, MsgDlgBtn::Yes | MsgDlgBtn::No);
    EXPECT_EQ(hospitais(), hospitaisIniciais);
    EXPECT_EQ(digitada.gravacoes, 0);
}

TEST_F(ModDetalhe, ConfirmAndNewTwiceSavesTwoRecordsAndLeavesAThirdEmptyOne)
{
    TfrmDHospital janela(cdsHosp);
    abrir(janela, 1, QVariant(), [&](TfrmDHospital *w) {
        EXPECT_EQ(cdsHosp.state(), DataSetState::Insert);
        EXPECT_EQ(w->focusWidget(), w->edtId);
        // Each pass saves the record and starts another. The second pass works only if the edits
        // were emptied and the dataset went back to inserting after the first.
        for (const auto &[id, nome] : {std::pair{"4", "Hospital D"}, std::pair{"5", "Hospital E"}}) {
            digitar(w->edtId, QString::fromLatin1(id));
            digitar(w->edtNome, QString::fromLatin1(nome));
            w->actNovo->trigger();
        }
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(cdsHosp.state(), DataSetState::Insert);
        // The third record is still untouched: empty edits, cursor in the first one. That is why
        // the cancel below closes without a question.
        EXPECT_EQ(w->edtId->text(), QString());
        EXPECT_EQ(w->edtNome->text(), QString());
        EXPECT_EQ(w->focusWidget(), w->edtId);
        w->actCancelar->trigger();
    });
    // No city was typed, so it is stored as null and not as an empty text.
    EXPECT_EQ(hospitais(), hospitaisIniciais + QStringList({"4|Hospital D|null", "5|Hospital E|null"}));
    EXPECT_EQ(janela.gravacoes, 2);
    EXPECT_EQ(cdsLista.recordCount(), 5) << "the list follows each save";
    EXPECT_TRUE(TestPresenter::global().messages().isEmpty());
}

TEST_F(ModDetalhe, ClearDiscardsWhatWasTypedAndStartsAnEmptyRecord)
{
    TfrmDHospital janela(cdsHosp);
    abrir(janela, 1, QVariant(), [&](TfrmDHospital *w) {
        digitar(w->edtId, QStringLiteral("4"));
        digitar(w->edtNome, QStringLiteral("Hospital D"));
        // The typed values are dropped without a question. The dataset is inserting again but not
        // modified, so the later cancel has nothing to ask about either.
        w->actLimpar->trigger();
        EXPECT_EQ(w->edtNome->text(), QString());
        EXPECT_EQ(cdsHosp.state(), DataSetState::Insert);
        EXPECT_FALSE(cdsHosp.isModified());
        EXPECT_EQ(w->focusWidget(), w->edtId);
        w->actCancelar->trigger();
    });
    EXPECT_TRUE(TestPresenter::global().messages().isEmpty());
    EXPECT_EQ(hospitais(), hospitaisIniciais);
}

TEST_F(ModDetalhe, ARequiredFieldLeftEmptyStopsTheSaveAndTakesTheCursor)
{
    TfrmDHospital janela(cdsHosp);
    bool aberta = false;
    abrir(janela, 1, QVariant(), [&](TfrmDHospital *w) {
        digitar(w->edtId, QStringLiteral("4"));
        // Blanks alone count as empty for a required field.
        digitar(w->edtNome, QStringLiteral("   "));
        w->actConfirmar->trigger();
        aberta = w->isVisible();
        // The refused record is still in the edits, so cancelling asks whether to abandon it; the
        // answer is queued before the action is triggered.
        TestPresenter::global().answer(ModalResult::Yes);
        w->actCancelar->trigger();
    });
    EXPECT_TRUE(aberta);
    ASSERT_FALSE(TestPresenter::global().messages().isEmpty());
    EXPECT_EQ(TestPresenter::global().messages().first().text,
              QStringLiteral("O campo \"Nome do hospital\" deve ser preenchido"));
    EXPECT_EQ(TestPresenter::global().messages().first().type, MsgDlgType::Error);
    // The field is reported for focus by its column name, while the message uses its label.
    EXPECT_EQ(TestPresenter::global().focusedFields(), QStringList{"nome"});
    EXPECT_EQ(hospitais(), hospitaisIniciais);
    EXPECT_EQ(janela.gravacoes, 0);
}

TEST_F(ModDetalhe, ANewRecordIsSavedAndTheListShowsIt)
{
    // Starts the list on hospital 1, so finding it on 9 afterwards shows that the window moved it
    // to the new record.
    cdsLista.first();
    {
        TfrmDHospital janela(cdsHosp);
        // The key of the list's current row is passed along even for a new record; the window must
        // ignore it and start empty.
        const int resultado = abrir(janela, 1, cdsLista.fieldByName(QStringLiteral("id")).value(), [](TfrmDHospital *w) {
            digitar(w->edtId, QStringLiteral("9"));
            digitar(w->edtNome, QStringLiteral("Zeta"));
            digitar(w->edtCidade, QStringLiteral("Natal"));
            w->actConfirmar->trigger();
        });
        EXPECT_EQ(resultado, QDialog::Accepted);
        EXPECT_EQ(janela.gravacoes, 1);
    }
    EXPECT_EQ(hospitais(), hospitaisIniciais + QStringList{"9|Zeta|Natal"});
    EXPECT_EQ(cdsLista.recordCount(), 4);
    EXPECT_EQ(cdsLista.fieldByName(QStringLiteral("id")).asInteger(), 9);
    // The shared detail dataset is left closed after a save, just as it is after a cancel.
    EXPECT_FALSE(cdsHosp.isActive());
    EXPECT_TRUE(TestPresenter::global().messages().isEmpty());
}

TEST_F(ModDetalhe, ChangeModeKeepsTheKeyReadOnlyAndSavesTheChange)
{
    {
        TfrmDHospital janela(cdsHosp);
        const int resultado = abrir(janela, 3, 2, [](TfrmDHospital *w) {
            EXPECT_EQ(w->edtNome->text(), QStringLiteral("Hospital B"));
            EXPECT_EQ(w->DataSetDetalhe()->state(), DataSetState::Edit);
            EXPECT_TRUE(w->edtId->isReadOnly());
            EXPECT_FALSE(w->edtNome->isReadOnly());
            // The key is read-only while changing, so this typing has no effect and the row is
            // still saved under 2.
            digitar(w->edtId, QStringLiteral("7"));
            digitar(w->edtNome, QStringLiteral("Hospital Bis"));
            // Saves from inside the edit, with no change of focus before it, so the text still
            // being edited must be written to the record first.
            QTest::keyClick(w->edtNome, 's', Qt::ControlModifier);
        });
        EXPECT_EQ(resultado, QDialog::Accepted);
        EXPECT_EQ(janela.gravacoes, 1);
    }
    EXPECT_EQ(hospitais().value(1), QStringLiteral("2|Hospital Bis|Santos"));
    cdsLista.locate(QStringLiteral("id"), 2);
    EXPECT_EQ(cdsLista.fieldByName(QStringLiteral("nome")).asString(), QStringLiteral("Hospital Bis"));
    // The flag sits on a field of the shared dataset; left set, it would stop the next window from
    // typing a key for a new record.
    EXPECT_FALSE(cdsHosp.findField(QStringLiteral("id"))->isReadOnly()) << "the key stays read-only after the window";
}

TEST_F(ModDetalhe, UndoDiscardsTheChangesAndRereadsTheRecord)
{
    TfrmDHospital janela(cdsHosp);
    abrir(janela, 3, 1, [&](TfrmDHospital *w) {
        digitar(w->edtNome, QStringLiteral("Meu nome"));
        // Changes the stored row behind the window's back. Undo must show this city, which proves
        // that the record is read again and not just reset to the values loaded at first.
        db.exec(QStringLiteral("UPDATE TB_HOSP SET cidade = 'Jaboatão' WHERE id = 1"));
        w->actDesfazer->trigger();
        EXPECT_EQ(w->edtNome->text(), QStringLiteral("Hospital A"));
        EXPECT_EQ(w->edtCidade->text(), QStringLiteral("Jaboatão"));
        EXPECT_EQ(cdsHosp.changeCount(), 0);
        // After undoing, the window is back in change mode with the key locked again, so the user
        // can go on editing.
        EXPECT_EQ(cdsHosp.state(), DataSetState::Edit);
        EXPECT_TRUE(w->edtId->isReadOnly());
        w->actCancelar->trigger();
    });
    EXPECT_TRUE(TestPresenter::global().messages().isEmpty());
}

TEST_F(ModDetalhe, ViewModeWalksTheListWithCtrlArrowsAndEscClosesWithOk)
{
    cdsLista.first();
    TfrmDHospital janela(cdsHosp);
    QStringList vistos;
    const int resultado = abrir(janela, 2, 1, [&](TfrmDHospital *w) {
        EXPECT_TRUE(w->edtNome->isReadOnly());
        // Notes the name on screen together with the window's key, because both must follow each
        // move.
        const auto ver = [&] { vistos << w->edtNome->text() + QLatin1Char('=') + w->ChaveValor.value(0).toString(); };
        ver();
        // From A, Right goes to B and again to C, Left returns to B, Ctrl+PageDown lands on C, and
        // Ctrl+Up jumps over B to the first record, A.
        for (const auto tecla : {Qt::Key_Right, Qt::Key_Right, Qt::Key_Left, Qt::Key_PageDown, Qt::Key_Up}) {
            QTest::keyClick(w->focusWidget(), tecla, Qt::ControlModifier);
            ver();
        }
        // With nothing to abandon in view mode, Escape counts as confirming: the result is
        // Accepted and no question is asked.
        QTest::keyClick(w->focusWidget(), Qt::Key_Escape);
    });
    EXPECT_EQ(resultado, QDialog::Accepted);
    EXPECT_EQ(vistos, (QStringList{"Hospital A=1", "Hospital B=2", "Clínica C=3", "Hospital B=2", "Clínica C=3",
                                   "Hospital A=1"}));
    EXPECT_TRUE(TestPresenter::global().messages().isEmpty());
    EXPECT_EQ(hospitais(), hospitaisIniciais);
}

TEST_F(ModDetalhe, NavigatingWithAKeyTheListDoesNotHaveTellsTheDeveloper)
{
    DataSetProvider semChave(db.connection());
    // Leaves out id, the column the window's ChaveCampo names, so the list cannot supply the key
    // of the next record.
    semChave.setSql(QStringLiteral("SELECT nome FROM TB_HOSP"));
    ClientDataSet listaSemChave(QStringLiteral("cdsListaSemChave"));
    listaSemChave.setProvider(&semChave);
    listaSemChave.open();
    TfrmDHospital janela(cdsHosp);
    janela.DefinirDataSetLista(&listaSemChave);
    janela.DefinirModo(2);
    janela.ChaveValor = QVariantList{1};
    // abrir() is not used because it would put the ordinary list in place of this one.
    whenModal<TfrmDHospital>([](TfrmDHospital *w) {
        w->actProximo->trigger();
        // The failed move leaves the first record on screen, and the window can still be
        // confirmed.
        EXPECT_EQ(w->edtNome->text(), QStringLiteral("Hospital A"));
        w->actConfirmar->trigger();
    });
    EXPECT_EQ(janela.exec(), QDialog::Accepted);
    EXPECT_EQ(TestPresenter::global().messageTexts(),
              QStringList{"Caro DESENVOLVEDOR...\nO field id não foi encontrado no DataSet de lista cdsListaSemChave"});
}

// One choice in the save-error window and its effects: whether the detail window stays open, how
// many changes are still pending, which name it shows, whether a second confirm is refused too,
// and what row 1 holds in the end.
struct EscolhaCaso
{
    const char *opcao;
    bool confirmada;
    bool aberta;
    int pendentes;
    const char *nomeNaTela;
    bool recusadoDeNovo;
    const char *gravadoAoConfirmarDeNovo;
};

TEST_F(ModDetalhe, ADuplicateKeyGoesToTheSaveErrorWindowAndEachChoiceIsHonoured)
{
    // Each case types key 1 with the name "Outro", which collides with Hospital A. Going back
    // keeps the change pending, so confirming again fails again. Updating takes the stored record
    // and leaves nothing pending. Combining keeps "Outro" pending and the next confirm writes it
    // over row 1, with Recife kept as the city. Cancelling closes the window.
    const EscolhaCaso casos[] = {
        {"rbRetornar", true, true, 1, "Outro", true, "1|Hospital A|Recife"},
        {"rbCancelar", false, true, 1, "Outro", true, "1|Hospital A|Recife"}, // closed without OK: go back
        {"rbAtualizar", true, true, 0, "Hospital A", false, "1|Hospital A|Recife"},
        {"rbCombinar", true, true, 1, "Outro", false, "1|Outro|Recife"},
        {"rbCancelar", true, false, 0, "", false, "1|Hospital A|Recife"},
    };
    for (const EscolhaCaso &caso : casos) {
        TestPresenter::global().reset();
        TfrmDHospital janela(cdsHosp);
        QString texto;
        bool aberta = false;
        // A value no count can have, so a case that should stay open but never gets as far as
        // reading the count fails clearly.
        int pendentes = -1;
        QString nomeNaTela;
        const int resultado = abrir(janela, 1, QVariant(), [&](TfrmDHospital *w) {
            digitar(w->edtId, QStringLiteral("1"));
            digitar(w->edtNome, QStringLiteral("Outro"));
            // Must be registered before the confirm, which opens the error window from within the
            // call.
            escolherNoTratamento(caso.opcao, &texto, caso.confirmada);
            w->actConfirmar->trigger();
            aberta = w->isVisible();
            if (!aberta)
                return;
            pendentes = cdsHosp.changeCount();
            nomeNaTela = w->edtNome->text();
            // Confirming again: a merged record is written over the stored one.
            if (caso.recusadoDeNovo)
                whenModal<TfrmTratarErroClientDataSet>([](TfrmTratarErroClientDataSet *tela) { tela->close(); });
            w->actConfirmar->trigger();
            // Still open means that the second save was refused, so the typed record has to be
            // abandoned for exec() to return.
            if (w->isVisible()) {
                TestPresenter::global().answer(ModalResult::Yes);
                w->actCancelar->trigger();
            }
        });
        EXPECT_EQ(texto, QStringLiteral("Este registro já foi cadastrado  (Key violation.)")) << caso.opcao;
        EXPECT_EQ(aberta, caso.aberta) << caso.opcao;
        if (caso.aberta) {
            EXPECT_EQ(pendentes, caso.pendentes) << caso.opcao;
            EXPECT_EQ(nomeNaTela.toStdString(), caso.nomeNaTela) << caso.opcao;
        } else {
            EXPECT_EQ(resultado, QDialog::Rejected);
        }
        EXPECT_EQ(hospitais().value(0).toStdString(), caso.gravadoAoConfirmarDeNovo) << caso.opcao;
        // Three rows in every case: a merge rewrites the existing row and does not add another.
        EXPECT_EQ(hospitais().size(), 3);
        // The combining case renamed the stored hospital; the next case needs the original name
        // again.
        db.exec(QStringLiteral("UPDATE TB_HOSP SET nome = 'Hospital A' WHERE id = 1"));
    }
}

TEST_F(ModDetalhe, DeletingWritesAtOnceAndARefusalIsToldInPortuguese)
{
    {
        TfrmDHospital janela(cdsHosp);
        // Hospital 3 has no beds, so the deletion goes through at once, and the list drops to two
        // rows without being refreshed by the test.
        const int resultado = abrir(janela, 4, 3, [](TfrmDHospital *w) {
            EXPECT_TRUE(w->edtNome->isReadOnly());
            EXPECT_EQ(w->edtNome->text(), QStringLiteral("Clínica C"));
            w->actExcluir->trigger();
        });
        EXPECT_EQ(resultado, QDialog::Accepted);
    }
    EXPECT_EQ(hospitais(), hospitaisIniciais.mid(0, 2));
    EXPECT_EQ(cdsLista.recordCount(), 2);
    // Delete mode shows the record read-only, and that state must not stay on the dataset once the
    // window is gone.
    EXPECT_FALSE(cdsHosp.isReadOnly()) << "the data module's dataset stays read-only";

    TfrmDHospital recusada(cdsHosp);
    QString texto;
    const int resultado = abrir(recusada, 4, 1, [&](TfrmDHospital *w) {
        // The bed of hospital 1 makes the database refuse. The refusal goes through the same error
        // window as a failed save, with a sentence of its own and the database's text as detail.
        escolherNoTratamento("rbRetornar", &texto);
        w->actExcluir->trigger();
    });
    EXPECT_EQ(texto, QStringLiteral("Este registro não pode ser excluído, pois há outros registros ligados a ele.\n"
                                    "Detalhe: FOREIGN KEY constraint failed"));
    EXPECT_EQ(resultado, QDialog::Accepted) << "the window closes whatever the outcome";
    EXPECT_EQ(hospitais(), hospitaisIniciais.mid(0, 2));
    EXPECT_TRUE(TestPresenter::global().messages().isEmpty());

    TfrmDHospital semRegistro(cdsHosp);
    semRegistro.DefinirModo(4);
    // The window was not run, so no record is loaded; deleting then gives a warning box and leaves
    // the table as it was.
    semRegistro.actExcluir->trigger();
    EXPECT_EQ(TestPresenter::global().warningBoxes(), QStringList{"Não foi possivel excluir o registro"});
    EXPECT_EQ(hospitais(), hospitaisIniciais.mid(0, 2));
}

TEST(TfrmTratarErroClientDataSet, TheRefusalsTheUserKnowsGetASentenceOfTheirOwn)
{
    // Letter case and surrounding blanks are ignored when a message is matched, yet the original
    // is quoted as received. The final full stop is part of the match: "Key violation" without it
    // is passed through unchanged, as is any other text.
    const struct
    {
        const char *mensagem;
        const char *texto;
    } casos[] = {
        {"Key violation.", "Este registro já foi cadastrado  (Key violation.)"},
        {" key VIOLATION. ", "Este registro já foi cadastrado  ( key VIOLATION. )"},
        {"Record not found or changed by another user",
         "Este registro não foi encontrado ou foi modificado por outro usuário  (Record not found or changed by "
         "another user)"},
        {"Key violation", "Key violation"},
        {"Um valor deste registro não é aceito pelo banco de dados.", "Um valor deste registro não é aceito pelo "
                                                                      "banco de dados."},
    };
    for (const auto &caso : casos)
        EXPECT_EQ(TfrmTratarErroClientDataSet::TextoErro(QString::fromUtf8(caso.mensagem)).toStdString(), caso.texto);

    TfrmTratarErroClientDataSet janela(QStringLiteral("Key violation."));
    EXPECT_EQ(janela.windowTitle(), QStringLiteral("Atenção"));
    EXPECT_TRUE(janela.findChild<QRadioButton *>(QStringLiteral("rbRetornar"))->isChecked());
    // Before the user chooses, going back is preselected and stands for Abort, which matches what
    // closing the window without OK does.
    EXPECT_EQ(janela.AcaoEscolhida(), ReconcileAction::Abort);
}

TEST_F(ModDetalhe, WithoutTheStandardHandlingTheBaseOnlySetsUpTheMode)
{
    TfrmDHospital janela(cdsHosp);
    // Must come before exec(): from then on the base opens no data, and confirming neither saves
    // nor closes the window.
    janela.UsarModeloPadrao(false);
    // Starts as true so that the check below passes only if the callback really ran and found the
    // dataset closed.
    bool abriuDados = true;
    const int resultado = abrir(janela, 3, 1, [&](TfrmDHospital *w) {
        abriuDados = cdsHosp.isActive();
        w->actConfirmar->trigger();
        EXPECT_TRUE(w->isVisible());
        QTest::keyClick(w, Qt::Key_Escape);
    });
    EXPECT_FALSE(abriuDados);
    EXPECT_EQ(resultado, QDialog::Rejected);
    // The caption is the part the base still handles, with the mode's suffix added as usual.
    EXPECT_EQ(janela.windowTitle(), QStringLiteral("Hospital [Alterar]"));
    EXPECT_TRUE(TestPresenter::global().messages().isEmpty());
}

#include "ModDetalheTest.moc"
