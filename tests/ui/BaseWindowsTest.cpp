/*
 * Exercises the behaviour that the base window and the modal dialog give to the windows derived
 * from them: the calculator key, the pointer over buttons, screen printing, the bar buttons,
 * errors during confirmation and the refresh of lookup sources. Small derived dialogs add controls
 * or a failing confirmation, and the tests drive them through real clicks and key presses. What
 * the user would have been told is read from the shared test presenter, which has to be reset
 * before its records are compared. Settings are switched with a static call, so tests that point
 * them at a temporary file switch them back at the end.
 */
#include "ModDialogo.h"
#include "QtPrinters.h"
#include "SilentAbort.h"
#include "data/ClientDataSet.h"
#include "data/DataSetProvider.h"
#include "data/Field.h"
#include "db/Connection.h"
#include "db/DbError.h"
#include "db/SqlQuery.h"
#include "TempDir.h"
#include "TestPresenter.h"
#include "settings/InstallationSettings.h"

#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLineEdit>
#include <QPrinterInfo>
#include <QProcess>
#include <QPushButton>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTest>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

class JanelaComBotoes : public TfrmModDialogo
{
public:
    // Both controls are children of the base's panel, which owns them, and are added after the
    // base constructor has run, as a derived window's own controls are.
    JanelaComBotoes()
    {
        edit = new QLineEdit(pnlFundo);
        botao = new QPushButton(QStringLiteral("Botão"), pnlFundo);
    }
    QLineEdit *edit;
    QPushButton *botao;
};

// A dialog whose confirmation fails with the error it is given.
class JanelaQueFalha : public TfrmModDialogo
{
public:
    explicit JanelaQueFalha(std::function<void()> falha) : m_falha(std::move(falha)) {}

protected:
    // The exception leaves from inside the button's click handling, the path a failing save would
    // take.
    void Confirmar() override { m_falha(); }

private:
    std::function<void()> m_falha;
};

} // namespace

TEST(TfrmModBase, F5FromAnyControlStartsTheCalculatorWithoutWaiting)
{
    TempDir dir;
    const QString marca = dir.file(QStringLiteral("calculadora-aberta"));
    // The script sleeps a second before it leaves its mark, so a caller that waited for it would
    // need at least 1000 ms.
    const QString script = dir.write(QStringLiteral("calc.sh"),
                                     QStringLiteral("#!/bin/sh\nsleep 1\ntouch '%1'\n").arg(marca).toUtf8());
    // A newly written file is not executable, and the script is started as a program.
    QFile::setPermissions(script, QFile::permissions(script) | QFileDevice::ExeOwner);
    const QString ini = dir.write(QStringLiteral("instalacao.ini"),
                                  QStringLiteral("[Instalacao]\nComandoCalculadora=%1\n").arg(script).toUtf8());
    InstallationSettings::useFile(ini);

    JanelaComBotoes janela;
    janela.show();
    janela.activateWindow();
    // Key handling depends on focus, which a widget gets only in an active window.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&janela));
    janela.edit->setFocus();
    QElapsedTimer relogio;
    relogio.start();
    QTest::keyClick(janela.edit, Qt::Key_F5);
    // The limit lies under the script's one-second sleep, so passing it proves the key press
    // returned while the script was still running.
    EXPECT_LT(relogio.elapsed(), 900) << "waited for the calculator";
    // Polls for up to 100 x 50 ms, 5 seconds, and stops as soon as the mark appears.
    for (int i = 0; i < 100 && !QFileInfo::exists(marca); ++i)
        QTest::qWait(50);
    EXPECT_TRUE(QFileInfo::exists(marca));
    InstallationSettings::useFile(QString());
}

TEST(TfrmModBase, TheDeliveredAndTheDefaultCalculatorCommandsNameAProgramThisMachineHas)
{
    TempDir dir;
    const QString entregue = QDir(QStringLiteral(DUNO_BIN_DIR)).filePath(QStringLiteral("instalacao.ini"));
    ASSERT_TRUE(QFileInfo::exists(entregue));
    // The second file has the section but no command in it, so the setting has to come from the
    // program's default.
    for (const QString &arquivo : {entregue, dir.write(QStringLiteral("vazio.ini"), "[Instalacao]\n")}) {
        InstallationSettings::useFile(arquivo);
        // The command may carry arguments; splitting it by the quoting rules leaves the program's
        // name as the first part.
        const QStringList partes = QProcess::splitCommand(InstallationSettings::comandoCalculadora());
        ASSERT_FALSE(partes.isEmpty()) << arquivo.toStdString();
        EXPECT_FALSE(QStandardPaths::findExecutable(partes.first()).isEmpty())
            << partes.first().toStdString() << " is not installed (" << arquivo.toStdString() << ")";
    }
    InstallationSettings::useFile(QString());
}

TEST(TfrmModBase, ButtonsGetTheHandPointer)
{
    JanelaComBotoes janela;
    janela.show();
    EXPECT_EQ(janela.botao->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(janela.spbConfirmar->cursor().shape(), Qt::PointingHandCursor);
    // The text field keeps its own cursor: the hand goes to buttons, not to every control in the
    // window.
    EXPECT_EQ(janela.edit->cursor().shape(), Qt::IBeamCursor);
}

TEST(TfrmModBase, PrintingWithoutAPrinterSaysSo)
{
    // The message is expected only where no default printer exists, so machines with one skip the
    // test.
    if (!QPrinterInfo::defaultPrinter().isNull())
        GTEST_SKIP() << "a printer is installed here";
    TestPresenter::global().reset();
    JanelaComBotoes janela;
    janela.show();
    janela.actImprimeTela->trigger();
    EXPECT_EQ(TestPresenter::global().errorBoxes(), QStringList{QStringLiteral("Indisponível para impressão")});
    // The busy depth must be back at zero on the failure path as well.
    EXPECT_EQ(TestPresenter::global().busyDepth(), 0) << "the hourglass stayed";
}

TEST(TfrmModDialogo, BarButtonsRunTheirActions)
{
    JanelaComBotoes confirmar;
    confirmar.show();
    EXPECT_EQ(confirmar.spbConfirmar->toolTip(), QStringLiteral("Confirmar"));
    EXPECT_EQ(confirmar.spbCancelar->toolTip(), QStringLiteral("Cancelar"));
    EXPECT_EQ(confirmar.spbImprimeTela->toolTip(), QStringLiteral("Imprime a tela"));
    confirmar.spbConfirmar->click();
    // The dialog was opened with show(), so its result is read afterwards instead of coming from
    // exec().
    EXPECT_EQ(confirmar.result(), QDialog::Accepted);

    JanelaComBotoes cancelar;
    cancelar.show();
    cancelar.spbCancelar->click();
    EXPECT_EQ(cancelar.result(), QDialog::Rejected);
    EXPECT_FALSE(cancelar.isVisible());
}

TEST(TfrmModDialogo, AnErrorInTheConfirmationEndsAtTheGeneralErrorDisplayAndTheDialogStaysOpen)
{
    struct Caso
    {
        const char *nome;
        std::function<void()> falha;
        QStringList caixas;
    };
    // The first two errors must reach the user with their own text, once each; the silent one must
    // end the confirmation without any box.
    const Caso casos[] = {
        {"engine", [] { throw DbError(QStringLiteral("Não foi possível gravar.")); }, {"Não foi possível gravar."}},
        {"other", [] { throw std::runtime_error("Falha de leitura"); }, {"Falha de leitura"}},
        {"silent", [] { throw SilentAbort(); }, {}},
    };
    for (const Caso &c : casos) {
        TestPresenter::global().reset();
        JanelaQueFalha janela(c.falha);
        janela.show();
        // The click runs the handler synchronously, so an exception that is not caught inside the
        // dialog would come out here.
        EXPECT_NO_THROW(janela.spbConfirmar->click()) << c.nome << ": the error crossed the toolkit";
        EXPECT_EQ(TestPresenter::global().errorBoxes(), c.caixas) << c.nome;
        EXPECT_TRUE(janela.isVisible()) << c.nome;
    }
}

TEST(TfrmModBase, AtualizarLookupsRereadsDatabaseSourcesUnlessTagged)
{
    TempDir dir;
    const QString caminho = dir.file(QStringLiteral("lookups.mdb"));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("criar-lookups"));
        db.setDatabaseName(caminho);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        q.exec(QStringLiteral("CREATE TABLE TA_A (id INT PRIMARY KEY, de TEXT)"));
        q.exec(QStringLiteral("INSERT INTO TA_A VALUES (1, 'um')"));
        db.close();
    }
    // Runs after the block so that the database handle and the query are already destroyed; Qt
    // complains when a connection is removed while still in use.
    QSqlDatabase::removeDatabase(QStringLiteral("criar-lookups"));
    Connection conexao(QStringLiteral("lookups"));
    conexao.setDatabasePath(caminho);
    conexao.open();
    DataSetProvider dsp(conexao);
    dsp.setSql(QStringLiteral("SELECT * FROM TA_A"));
    // Three kinds of lookup source: read from the database, the same but tagged, and held in
    // memory without a provider.
    ClientDataSet fonte, marcada, memoria, registro;
    fonte.setProvider(&dsp);
    marcada.setProvider(&dsp);
    marcada.setTag(1);
    memoria.addField({.name = QStringLiteral("id"), .type = FieldType::Integer});
    memoria.createDataSet();
    // The names follow the field count, L0, L1 and L2, one lookup field for each source.
    for (ClientDataSet *origem : {&fonte, &marcada, &memoria})
        registro.addField({.name = QStringLiteral("L%1").arg(registro.fieldCount()), .type = FieldType::String,
                           .kind = FieldKind::Lookup, .lookup = {origem, "id", "id", "id"}});
    registro.addField({.name = QStringLiteral("id"), .type = FieldType::Integer});
    fonte.open();
    marcada.open();
    SqlQuery q(conexao);
    // Inserted behind the open data sets: both still hold the one row they read, so a count of 2
    // can only come from a new read.
    q.setSql(QStringLiteral("INSERT INTO TA_A VALUES (2, 'dois')"));
    q.execSQL();

    TfrmModBase::AtualizarLookups(registro);
    EXPECT_EQ(fonte.recordCount(), 2) << "an untagged source was not re-read";
    EXPECT_EQ(marcada.recordCount(), 1) << "a tagged source was re-read";
    // A source in memory has nothing to read again and must simply stay open.
    EXPECT_TRUE(memoria.isActive());
    // The tag protects only an open source: once closed, it is opened by the next refresh and sees
    // both rows.
    marcada.close();
    TfrmModBase::AtualizarLookups(registro);
    EXPECT_EQ(marcada.recordCount(), 2) << "a closed tagged source was not opened";
}
