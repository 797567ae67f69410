// The start-up's connection on a server: the installation settings name it,
// a password is asked for when the server wants one, and the roles the
// installation's statements make can do what the program needs, the schema
// upgrade only for the owner.
#include "AtualizacaoEsquema.h"
#include "ServidorTeste.h"
#include "TempDir.h"
#include "TestPresenter.h"
#include "UDmConexao.h"
#include "UTOperadora.h"
#include "db/DatabaseCopy.h"
#include "db/DbError.h"
#include "db/ServerLoginError.h"
#include "db/SqlQuery.h"
#include "settings/InstallationSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <gtest/gtest.h>

namespace {

// The statements the installation documents, from the project's folder.
QString script(const char *nome)
{
    // DUNO_SOURCE_DIR is a macro holding a string literal, so the compiler joins it to the path
    // after it. script("permissoes.sql") gives data/servidor/permissoes.sql under the source
    // folder.
    return QStringLiteral(DUNO_SOURCE_DIR "/data/servidor/") + QLatin1String(nome);
}

// Guards the state these tests share through the process: the presenter's messages, the path of
// the installation settings and the DmConexao pointer. Each test starts with no messages and hands
// the path back as it found it.
class ConectarServidor : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TestPresenter::global().reset();
        anterior = InstallationSettings::filePath();
    }
    void TearDown() override
    {
        // TearDown runs before dir is destroyed, so the settings stop pointing into the temporary
        // folder while it still exists.
        InstallationSettings::useFile(anterior);
        DmConexao = nullptr;
    }

    TempDir dir;
    QString anterior;
};

// One call of the login request, with its three arguments in order. The callback fills it by
// position, so the order of the fields matters.
struct Pedido
{
    QString servidor;
    QString usuario;
    QString motivo;
};

} // namespace

TEST_F(ConectarServidor, TheInstallationsServerIsUsedAndNoFileIsLookedForNorCompacted)
{
    BancoServidor banco;
    const ServerAddress endereco = banco.endereco();
    // Host, port and database are written, but no user: the file alone does not say who connects.
    const QString ini = dir.write(QStringLiteral("instalacao.ini"),
                                  QStringLiteral("[Servidor]\nMotor=postgresql\nServidor=%1\nPorta=%2\nBanco=%3\n")
                                      .arg(endereco.host)
                                      .arg(endereco.port)
                                      .arg(endereco.database)
                                      .toUtf8());
    InstallationSettings::useFile(ini);
    // libpq takes the user from PGUSER when the connection names none.
    qputenv("PGUSER", "duno_teste");
    TDmConexao conexao(dir.path());
    conexao.Conectar();
    // Removed before the first assertion, because a failing ASSERT leaves the test at once and
    // would carry the variable into later tests.
    qunsetenv("PGUSER");
    ASSERT_TRUE(conexao.ADOConnection.isOpen());
    EXPECT_TRUE(conexao.UsaServidor());
    EXPECT_EQ(conexao.DescricaoBanco(), endereco.displayName());
    // The left side comes through the program, the right side from a query sent straight to banco
    // by name. Equal values show that the program reads the database the settings name.
    EXPECT_EQ(Operadora()->Registro,
              ServidorTeste::consultar(banco.nome(), QStringLiteral("SELECT nr_reg_oper FROM TB_OPERADORA")).value(0));
    EXPECT_FALSE(conexao.SemPermissaoGravacao());
    EXPECT_TRUE(TestPresenter::global().messages().isEmpty());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("instalacao.ini")})
        << "no duno.ini and no database file beside the program";
    EXPECT_EQ(ServidorTeste::consultar(banco.nome(), QStringLiteral("SELECT count(*) FROM TB_OPERADORA")),
              QStringList{QStringLiteral("1")})
        << "the write test is rolled back";
}

TEST_F(ConectarServidor, AServerThatWantsAPasswordHasItAskedForUntilItIsRightOrTheUserGivesUp)
{
    BancoServidor banco;
    // ON ALL TABLES reaches only the tables that exist when it runs, so the grant comes after
    // banco has created its database.
    ServidorTeste::consultar(banco.nome(), QStringLiteral("GRANT SELECT, INSERT ON ALL TABLES IN SCHEMA public TO duno_senha"));
    ServerAddress endereco = banco.endereco();
    endereco.user = QStringLiteral("duno_senha");
    // libpq would send a password found in PGPASSWORD by itself, and the request under test might
    // never come.
    qunsetenv("PGPASSWORD");

    QList<Pedido> pedidos;
    // One answer for each expected request: the first is refused, the second lets the user in.
    // takeFirst needs a non-empty list, so a third request would have nothing to take.
    QStringList senhas{QStringLiteral("errada"), QStringLiteral("senha-de-teste")};
    TDmConexao conexao(dir.path());
    conexao.DefinirServidor(endereco);
    conexao.DefinirPedidoLogin([&](const QString &servidor, const QString &usuario, const QString &motivo)
                                   -> std::optional<TDmConexao::LoginServidor> {
        pedidos.append({servidor, usuario, motivo});
        return TDmConexao::LoginServidor{usuario, senhas.takeFirst()};
    });
    conexao.Conectar();
    ASSERT_TRUE(conexao.ADOConnection.isOpen());
    // ASSERT rather than EXPECT, since the lines below index entries 0 and 1.
    ASSERT_EQ(pedidos.size(), 2);
    EXPECT_EQ(pedidos.at(0).servidor, endereco.displayName());
    EXPECT_EQ(pedidos.at(0).usuario, QStringLiteral("duno_senha"));
    // The reasons differ by attempt: the first request only says that a password is needed, the
    // second that the one given was refused.
    EXPECT_EQ(pedidos.at(0).motivo, QStringLiteral("O servidor pede a senha do usuário 'duno_senha'."));
    EXPECT_EQ(pedidos.at(1).motivo, QStringLiteral("O servidor recusou a entrada do usuário 'duno_senha' com a senha "
                                                   "informada. Verifique o nome do usuário e a senha."));
    // The exclusive reopen of the import goes as the same user with the same password.
    conexao.ADOConnection.close();
    // senhas is empty by now, so this works only if the login accepted in Conectar is used again
    // without asking.
    EXPECT_TRUE(conexao.ConectarModo(conexao.ADOConnection, true, 1));
    EXPECT_TRUE(conexao.ADOConnection.isOpen());

    TDmConexao desiste(dir.path());
    desiste.DefinirServidor(endereco);
    // An empty optional means the user gave up. Conectar then returns without throwing, leaves the
    // connection closed and asks for the program to end, with no message shown.
    desiste.DefinirPedidoLogin([](const QString &, const QString &, const QString &) { return std::nullopt; });
    desiste.Conectar();
    EXPECT_FALSE(desiste.ADOConnection.isOpen());
    EXPECT_TRUE(desiste.EncerramentoSolicitado());
    EXPECT_TRUE(TestPresenter::global().messages().isEmpty());

    // Without anyone to ask (the command line), the failure says where the password may come from.
    TDmConexao semPedido(dir.path());
    // No DefinirPedidoLogin here: with nobody to ask, Conectar throws ServerLoginError instead of
    // returning quietly as it does for desiste.
    semPedido.DefinirServidor(endereco);
    try {
        semPedido.Conectar();
        FAIL() << "connected without a password";
    } catch (const ServerLoginError &erro) {
        EXPECT_TRUE(erro.message().contains(QStringLiteral("~/.pgpass"))) << erro.message().toStdString();
    }
}

TEST_F(ConectarServidor, TheDocumentedRolesLetOperatorsWorkAndOnlyTheOwnerChangeTheSchema)
{
    // Roles belong to the whole PostgreSQL server, not to one database, so the process id keeps
    // the names of two simultaneous runs apart. Process 4711 works with duno_papeis_4711 and
    // maria_4711.
    const QString sufixo = QString::number(QCoreApplication::applicationPid());
    const QString nome = QStringLiteral("duno_papeis_") + sufixo;
    const QString dono = QStringLiteral("dono_") + sufixo;
    const QString operadores = QStringLiteral("operadores_") + sufixo;
    const QString operador = QStringLiteral("maria_") + sufixo;
    QString saida;
    // Runs while connected to the postgres database, as the one named by banco does not exist
    // until the script has made it.
    ASSERT_TRUE(ServidorTeste::executarScript(script("criar-banco.sql"), QStringLiteral("postgres"),
                                              QStringLiteral("duno_teste"),
                                              {QStringLiteral("banco=") + nome, QStringLiteral("dono=") + dono,
                                               QStringLiteral("operadores=") + operadores},
                                              &saida))
        << saida.toStdString();
    // maria gets no rights of her own; whatever she may do comes from being a member of the
    // operators' role.
    ServidorTeste::executar(QStringLiteral("CREATE ROLE %1 LOGIN IN ROLE %2").arg(operador, operadores));
    // Runs on every way out of the test, a failed ASSERT included. The database goes first, since
    // PostgreSQL refuses to drop a role that still owns objects or holds rights, and FORCE ends
    // sessions still connected to it.
    const auto limpar = qScopeGuard([&] {
        ServidorTeste::executar(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(nome));
        for (const QString &papel : {operador, operadores, dono})
            ServidorTeste::executar(QStringLiteral("DROP ROLE IF EXISTS %1").arg(papel));
    });
    ServerAddress comoDono = ServidorTeste::endereco(nome);
    comoDono.user = dono;
    ServerAddress comoOperador = ServidorTeste::endereco(nome);
    comoOperador.user = operador;

    // The owner fills it, then grants the operators their rights.
    {
        Connection servidor(QStringLiteral("dono"));
        servidor.setServer(comoDono);
        servidor.open();
        // Tables created over this connection belong to dono. PostgreSQL lets a table's owner
        // change its structure, which the last block relies on.
        DatabaseCopy::fileToServer(deliveredDatabasePath(), servidor);
    }
    // Comes after the copy, so that the tables to be granted already exist, and runs as dono, who
    // owns them.
    ASSERT_TRUE(ServidorTeste::executarScript(script("permissoes.sql"), nome, dono,
                                              {QStringLiteral("operadores=") + operadores}, &saida))
        << saida.toStdString();

    // Logs in as the given user and makes that connection the program's own. DmConexao only
    // borrows the pointer, so the caller must hold the returned object while using it. There is no
    // ASSERT inside because gtest allows it only in functions returning void.
    const auto entrar = [&](const ServerAddress &endereco) {
        auto conexao = std::make_unique<TDmConexao>(dir.path());
        conexao->DefinirServidor(endereco);
        conexao->Conectar();
        DmConexao = conexao.get();
        return conexao;
    };
    {
        auto conexao = entrar(comoOperador);
        ASSERT_TRUE(conexao->ADOConnection.isOpen());
        EXPECT_FALSE(conexao->SemPermissaoGravacao());
        EXPECT_NO_THROW(AtualizarEsquema(*conexao)) << "nothing to change";
        conexao->qryGeneric.setSql(QStringLiteral("INSERT INTO TB_FAIXA_ETARIA (id_plano_antigo) VALUES (1)"));
        EXPECT_EQ(conexao->qryGeneric.execSQL(), 1) << "a row numbered by the server";
        conexao->qryGeneric.setSql(QStringLiteral("CREATE TABLE T (a INT)"));
        EXPECT_THROW(conexao->qryGeneric.execSQL(), DbError) << "an operator changes no structure";
    }

    // A structure out of date: the operator is told, the owner brings it up to date.
    {
        Connection servidor(QStringLiteral("dono-velho"));
        servidor.setServer(comoDono);
        servidor.open();
        SqlQuery q(servidor);
        // Makes the structure out of date by one index, enough to give AtualizarEsquema something
        // to do. It is done as dono, because dropping an index takes the owner of its table.
        q.setSql(QStringLiteral("DROP INDEX TB_FAIXA_ETARIA_plano"));
        q.execSQL();
    }
    {
        auto conexao = entrar(comoOperador);
        try {
            // Connecting still works on the outdated structure; the refusal comes from the
            // upgrade, as a DbError naming the user. Another type of exception would pass this
            // catch and fail the test.
            AtualizarEsquema(*conexao);
            FAIL() << "an operator changed the structure";
        } catch (const DbError &erro) {
            EXPECT_TRUE(erro.message().contains(
                QStringLiteral("O usuário '%1' não tem permissão para alterar a estrutura do banco de dados").arg(operador)))
                << erro.message().toStdString();
        }
    }
    {
        // The owner comes last: this run puts the index back, and the operator's case above needs
        // it missing.
        auto conexao = entrar(comoDono);
        EXPECT_NO_THROW(AtualizarEsquema(*conexao));
        // PostgreSQL folds unquoted names to lower case, so TB_FAIXA_ETARIA_plano, dropped above,
        // is listed as tb_faixa_etaria_plano.
        EXPECT_TRUE(conexao->ADOConnection.indexNames().contains(QStringLiteral("tb_faixa_etaria_plano")));
    }
}
