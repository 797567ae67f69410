/*
 * Exercises the window that sends a submission file through JUX, with a simulator in place of the
 * real program. Each test builds the window for a file, types a password and triggers confirm. The
 * outcome is then read from three places: the window's visibility and result, the messages and
 * error boxes gathered by the global presenter, and the parameter line the simulator reports
 * having received. The simulator counts as installed only after registrar(), so tests that expect
 * a transfer or a refusal call it first.
 */
#include "JuxSimulado.h"
#include "TestPresenter.h"
#include "UfrmDlgTransmissaoArq.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QStyle>
#include <gtest/gtest.h>

namespace {

class DlgTransmissaoArq : public ::testing::Test
{
protected:
    // The presenter is shared by the whole process, so messages left by an earlier test would
    // otherwise show up in this one's lists.
    void SetUp() override { TestPresenter::global().reset(); }

    // The last argument comes back later as field 1 of the parameter line and as the operadora of
    // the protocol, so the transfer test depends on its value.
    std::unique_ptr<TfrmDlgTransmissaoArq> janela(const QString &arquivo)
    {
        auto j = std::make_unique<TfrmDlgTransmissaoArq>(arquivo, QStringLiteral("11222333000181"),
                                                         QStringLiteral("123456"));
        j->show();
        return j;
    }

    // What the program's general error display shows.
    QString confirmarComErro(TfrmDlgTransmissaoArq &j)
    {
        // Error boxes pile up until a reset, so only a grown count proves that this confirm raised
        // one. In the failures test the second call starts with the first call's box still in the
        // list, and last() alone could return that older text.
        const qsizetype antes = TestPresenter::global().errorBoxes().size();
        j.actConfirmar->trigger();
        return TestPresenter::global().errorBoxes().size() > antes ? TestPresenter::global().errorBoxes().last()
                                                                   : QStringLiteral("(nenhum erro)");
    }

    // Each test gets a new simulator, and windows held in a test's local variables are destroyed
    // before it.
    JuxSimulado simulado;
};

} // namespace

TEST_F(DlgTransmissaoArq, ShowsItsInstructionsAndHidesThePassword)
{
    auto j = janela(simulado.arquivoEnvio());
    EXPECT_EQ(j->windowTitle(), "Enviar arquivos para ZIV");
    QStringList textos;
    for (const QLabel *rotulo : j->findChildren<QLabel *>())
        textos << rotulo->text();
    // Joining the texts of all labels lets an expected phrase sit in whichever label the form puts
    // it.
    const QString todos = textos.join(QLatin1Char('\n'));
    for (const char *esperado : {"Leia com atenção as instruções a seguir, antes de fazer a Transmissão de Dados.",
                                 "Informe no quadro abaixo a senha de transmissão:",
                                 "(Atenção: considerar diferentes maiúsculas e minúsculas)", "Senha: ",
                                 "recepcao.teste.br", "20000 a 20019", "MS-IIS, MS-PWS e MS-SQL Server", "\"nova senha\""})
        EXPECT_TRUE(todos.contains(QString::fromUtf8(esperado))) << esperado;
    EXPECT_TRUE(j->findChild<QLabel *>(QStringLiteral("lblTitulo"))->font().bold());
    EXPECT_EQ(j->edSenha->echoMode(), QLineEdit::Password);
    // The mask character comes from the style rather than from the line edit, so the style is
    // asked with the edit as its widget.
    EXPECT_EQ(j->edSenha->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, j->edSenha), '*');
    EXPECT_TRUE(j->Crc32.WindowOnError);
    EXPECT_EQ(j->Crc32.ProgressStep, 0);
}

TEST_F(DlgTransmissaoArq, BlankPasswordAndOtherExtensionsAreRefused)
{
    struct Caso
    {
        QString arquivo;
        QString senha;
        const char *mensagem;
    };
    // Spaces alone count as a blank password. "PA1_DUX" ends in the right letters but has no dot,
    // so it shows that a real extension is needed, not just a matching ending.
    const Caso casos[] = {
        {simulado.arquivoEnvio(), QString(), "É obrigatório o preenchimento da senha!"},
        {simulado.arquivoEnvio(), QStringLiteral("   "), "É obrigatório o preenchimento da senha!"},
        {simulado.arquivoEnvio(QStringLiteral("PA1.txt")), QStringLiteral("senha"),
         "Somente é permitido transmitir arquivos com extensão .DUX"},
        {simulado.arquivoEnvio(QStringLiteral("PA1_DUX")), QStringLiteral("senha"),
         "Somente é permitido transmitir arquivos com extensão .DUX"},
    };
    // With JUX registered, a refusal cannot be put down to a missing installation, and the empty
    // report after the loop shows that none of the cases got as far as starting it.
    simulado.registrar();
    for (const Caso &c : casos) {
        TestPresenter::global().reset();
        auto j = janela(c.arquivo);
        j->edSenha->setText(c.senha);
        j->actConfirmar->trigger();
        EXPECT_EQ(TestPresenter::global().messageTexts(), QStringList{QString::fromUtf8(c.mensagem)});
        EXPECT_EQ(TestPresenter::global().messages().first().type, MsgDlgType::Error);
        EXPECT_TRUE(j->isVisible());
    }
    EXPECT_TRUE(simulado.relatorio(QStringLiteral("linha")).isEmpty()) << "JUX was never started";
}

TEST_F(DlgTransmissaoArq, PasswordsThatWouldChangeTheParameterLineAreRefused)
{
    simulado.registrar();
    // Each password is paired with the character its message must quote. The bar separates fields
    // in the parameter line, so "abc|/etc/passwd" would push in an extra one. The others have no
    // place in Windows-1252: for the Cyrillic word only its first letter is named, and the emoji,
    // which takes two UTF-16 units, must be quoted whole.
    const std::pair<QString, QString> casos[] = {
        {QStringLiteral("abc|/etc/passwd"), QStringLiteral("|")},
        {QStringLiteral("senha\u2713"), QStringLiteral("\u2713")},
        {QStringLiteral("\u0441\u0435\u0437\u0430\u043c"), QStringLiteral("\u0441")},
        {QStringLiteral("a\U0001F600b"), QStringLiteral("\U0001F600")},
    };
    for (const auto &[senha, caractere] : casos) {
        TestPresenter::global().reset();
        auto j = janela(simulado.arquivoEnvio());
        j->edSenha->setText(senha);
        j->actConfirmar->trigger();
        EXPECT_EQ(TestPresenter::global().messageTexts(),
                  QStringList{QStringLiteral("A senha de transmissão não pode conter o caractere \"") + caractere
                              + QStringLiteral("\".")});
        EXPECT_EQ(TestPresenter::global().messages().first().type, MsgDlgType::Error);
        EXPECT_TRUE(j->isVisible());
    }
    EXPECT_TRUE(simulado.relatorio(QStringLiteral("linha")).isEmpty()) << "JUX was never started";

    TestPresenter::global().reset();
    auto j = janela(simulado.arquivoEnvio());
    j->edSenha->setText(QStringLiteral("Ação Sênha"));
    j->actConfirmar->trigger();
    EXPECT_EQ(j->result(), QDialog::Accepted) << "letters of Windows-1252 pass";
    // Splitting at the bars puts the password at index 2, where its accents and inner space must
    // arrive unchanged.
    EXPECT_EQ(simulado.relatorio(QStringLiteral("linha")).split(QLatin1Char('|')).value(2), "Ação Sênha");
}

TEST_F(DlgTransmissaoArq, TransferredFileClosesTheWindowWithThePasswordAsTyped)
{
    simulado.registrar();
    // The lower-case extension passes, so the check on .DUX ignores case.
    auto j = janela(simulado.arquivoEnvio(QStringLiteral("PA2_12345605032006140709.dux")));
    // The outer spaces belong to the password: the blank check must not trim the value that is
    // sent on.
    j->edSenha->setText(QStringLiteral(" Minha Senha "));
    j->actConfirmar->trigger();
    EXPECT_FALSE(j->isVisible());
    EXPECT_EQ(j->result(), QDialog::Accepted);
    EXPECT_TRUE(TestPresenter::global().messages().isEmpty());
    const QStringList campos = simulado.relatorio(QStringLiteral("linha")).split(QLatin1Char('|'));
    // Stops the test before the indexed reads below if the line is short. Eleven fields mean
    // exactly ten bars, so no value brought one of its own.
    ASSERT_EQ(campos.size(), 11);
    EXPECT_EQ(campos[1], "123456");
    EXPECT_EQ(campos[2], " Minha Senha ");
    // The name of field 4 is built from the operator number followed by fourteen digits that
    // change from run to run, so only their count is checked.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^DUNO-123456\\d{14}\\.xml$")).match(campos[4]).hasMatch()) << campos[4].toStdString();
    EXPECT_EQ(campos[6], "1.1.5");
    EXPECT_EQ(j->JUX.Protocolo().operadora, "123456");
}

TEST_F(DlgTransmissaoArq, OtherExitCodesLeaveTheWindowOpenWithoutAMessage)
{
    simulado.registrar();
    // The simulator ends with code 3: the program ran, but the transfer was not accepted. Neither
    // a message nor an error box follows, and the window stays open until it is cancelled.
    simulado.definirSaida(3);
    auto j = janela(simulado.arquivoEnvio());
    j->edSenha->setText(QStringLiteral("senha"));
    j->actConfirmar->trigger();
    EXPECT_TRUE(j->isVisible());
    EXPECT_TRUE(TestPresenter::global().messages().isEmpty());
    EXPECT_TRUE(TestPresenter::global().errorBoxes().isEmpty());

    j->actCancelar->trigger();
    EXPECT_EQ(j->result(), QDialog::Rejected);
}

TEST_F(DlgTransmissaoArq, FailuresReachTheGeneralDisplayBehindTheLeadText)
{
    // Opened before registrar(), so confirming fails at the search for the installed program. The
    // lead text is followed by two spaces here and by one in the next case; the comparison is
    // exact.
    auto naoRegistrado = janela(simulado.arquivoEnvio());
    naoRegistrado->edSenha->setText(QStringLiteral("senha"));
    EXPECT_EQ(confirmarComErro(*naoRegistrado), "Houve um erro ao transmitir o arquivo. Mensagem do erro:  O JUX não está "
                                                "instalado ou sua instalação foi danificada!");
    EXPECT_TRUE(naoRegistrado->isVisible());

    simulado.registrar();
    // Adding .DUX to an existing path gives a name that passes the extension check but has no file
    // behind it. Code 2 is what Windows reports for a file not found.
    const QString falta = simulado.arquivoEnvio() + QStringLiteral(".DUX");
    auto semArquivo = janela(falta);
    semArquivo->edSenha->setText(QStringLiteral("senha"));
    EXPECT_EQ(confirmarComErro(*semArquivo),
              "Houve um erro ao transmitir o arquivo. Mensagem do erro: Erro ao abrir arquivo para envio. Código de "
              "erro do Windows: 2");
    // The missing file yields a message as well as the error box, while the unregistered case
    // before it left no message in the list.
    EXPECT_EQ(TestPresenter::global().messageTexts(),
              QStringList{QStringLiteral("File ") + falta + QStringLiteral(" does not exist.")});
    EXPECT_TRUE(semArquivo->isVisible());
}
