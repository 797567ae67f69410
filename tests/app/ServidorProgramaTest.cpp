// An office's registry moved from a desktop's file to a server with the
// documented commands, the program started on it, and the server's data
// written back into a file: what the installation's documentation promises.
#include "ConsultaBanco.h"
#include "InicioPrograma.h"
#include "PlanosExemplo.h"
#include "ServidorTeste.h"
#include "TempDir.h"
#include "TestPresenter.h"
#include "UDmConexao.h"
#include "UfrmLPlanoAntigo.h"
#include "UfrmMenuPrincipal.h"
#include "settings/InstallationSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QScopeGuard>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

// Outcome of one run of the command-line program. A codigo of -1 means it never came to a normal
// end, so it cannot be mistaken for the 0, 1 or 2 the tests expect.
struct Saida
{
    int codigo;
    QString padrao;
    QString erros;
};

// Starts the program directly, without a shell, so an argument with spaces, such as a connection
// string, arrives as one piece. Blocks until the program ends, for at most 120 seconds.
Saida duno_cli(const QStringList &argumentos)
{
    QProcess p;
    p.start(QStringLiteral(DUNO_CLI), argumentos);
    // False also when the program could not be started. After a timeout the second wait lets the
    // killed process end before the QProcess is destroyed.
    if (!p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished();
        return {-1, {}, {}};
    }
    // exitCode() means something only after a normal exit, hence the -1 for a crash. The texts are
    // decoded as UTF-8 because the expected messages carry accents.
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

QString script(const char *nome)
{
    return QStringLiteral(DUNO_SOURCE_DIR "/data/servidor/") + QLatin1String(nome);
}

// Each row of every table of the registry, table by table, as its columns'
// texts: what a copy must keep.
QStringList conteudo(const std::function<QStringList(const QString &)> &consultar, const QStringList &tabelas)
{
    QStringList tudo;
    for (const QString &tabela : tabelas) {
        QStringList linhas = consultar(QStringLiteral("SELECT * FROM %1").arg(tabela));
        // Without ORDER BY neither engine promises an order, so the rows are sorted as text before
        // two copies are compared.
        linhas.sort();
        // The heading ties the rows to their table and keeps empty tables visible: a table of two
        // rows gives "TB_X: 2" and then both rows, an empty one gives just "TB_X: 0".
        tudo << tabela + QStringLiteral(": ") + QString::number(linhas.size()) << linhas;
    }
    return tudo;
}

// Names for a database and three roles, made unique by the process id: roles belong to the whole
// server, not to one database, so test programs running side by side would otherwise collide.
// SetUp only composes the names; a test that needs the objects creates them.
class ServidorPrograma : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TestPresenter::global().reset();
        const QString sufixo = QString::number(QCoreApplication::applicationPid());
        banco = QStringLiteral("duno_escritorio_") + sufixo;
        dono = QStringLiteral("dono_") + sufixo;
        operadores = QStringLiteral("operadores_") + sufixo;
        operador = QStringLiteral("maria_") + sufixo;
    }

    void TearDown() override
    {
        // The settings file and PGUSER belong to the process and would carry over into the next
        // test, even when this one stopped at a failed ASSERT.
        InstallationSettings::useFile(QString());
        qunsetenv("PGUSER");
        // The database goes before the roles, because PostgreSQL does not drop a role that still
        // owns objects or holds rights somewhere. FORCE ends sessions left open, and IF EXISTS
        // covers the test that creates nothing.
        ServidorTeste::executar(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(banco));
        for (const QString &papel : {operador, operadores, dono})
            ServidorTeste::executar(QStringLiteral("DROP ROLE IF EXISTS %1").arg(papel));
    }

    // Names the user but no password; the test of the refused password appends one itself.
    QString conexao(const QString &usuario) const
    {
        const ServerAddress endereco = ServidorTeste::endereco(banco);
        return QStringLiteral("host=%1 port=%2 dbname=%3 user=%4").arg(endereco.host).arg(endereco.port).arg(banco, usuario);
    }

    // The installation's settings of the desktops: the server, and no
    // version file to read.
    void instalacao(const QString &nomeBanco)
    {
        const ServerAddress endereco = ServidorTeste::endereco(nomeBanco);
        // The four values go in through a single arg() call: an encoded URL may hold sequences
        // such as %20, which a further arg() would take for a place marker. No user is written
        // here; the tests supply it through PGUSER.
        InstallationSettings::useFile(dir.write(
            QStringLiteral("instalacao.ini"),
            QStringLiteral("[Instalacao]\nEnderecoVersao=%1\n[Servidor]\nMotor=postgresql\nServidor=%2\nPorta=%3\nBanco=%4\n")
                .arg(QString::fromLatin1(QUrl::fromLocalFile(dir.file(QStringLiteral("DUNO.xml"))).toEncoded()),
                     endereco.host, QString::number(endereco.port), nomeBanco)
                .toUtf8()));
    }

    TempDir dir;
    QString banco;
    QString dono;
    QString operadores;
    QString operador;
};

} // namespace

TEST_F(ServidorPrograma, ARegistryMovedWithTheDocumentedCommandsStartsAsOnTheDesktopAndComesBackTheSame)
{
    // The desktop's file, with the sample plans.
    const QString arquivo = dir.file(QStringLiteral("desktop/duno.mdb"));
    // QFile::copy does not create folders, so the target's must exist first.
    QDir(dir.path()).mkpath(QStringLiteral("desktop"));
    ASSERT_TRUE(QFile::copy(deliveredDatabasePath(), arquivo));
    // A copy takes over the permissions of its source; a read-only delivered database would
    // otherwise make the inserts below fail.
    QFile::setPermissions(arquivo, QFile::ReadOwner | QFile::WriteOwner);
    {
        // The block destroys db and its queries before removeDatabase, which Qt requires: a
        // connection removed while still referenced leaves them unusable.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("desktop"));
        db.setDatabaseName(arquivo);
        ASSERT_TRUE(db.open());
        for (const QString &sql : SqlPlanosExemplo())
            ASSERT_TRUE(QSqlQuery(db).exec(sql)) << sql.toStdString();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("desktop"));

    // The server's administrator makes the database and its roles; the owner
    // fills it from the file and grants the operators their rights.
    QString saida;
    // Runs in the maintenance database "postgres", since the one it creates does not exist yet.
    // The names reach the script as variables.
    ASSERT_TRUE(ServidorTeste::executarScript(script("criar-banco.sql"), QStringLiteral("postgres"),
                                              QStringLiteral("duno_teste"),
                                              {QStringLiteral("banco=") + banco, QStringLiteral("dono=") + dono,
                                               QStringLiteral("operadores=") + operadores},
                                              &saida))
        << saida.toStdString();
    // A login whose rights come from its group. Membership counts for later grants too, so it can
    // be created before permissoes.sql runs.
    ServidorTeste::executar(QStringLiteral("CREATE ROLE %1 LOGIN IN ROLE %2").arg(operador, operadores));
    const Saida copia = duno_cli({QStringLiteral("--banco"), arquivo, QStringLiteral("--servidor"), conexao(dono),
                                  QStringLiteral("copiar-para-servidor")});
    ASSERT_EQ(copia.codigo, 0) << copia.erros.toStdString();
    EXPECT_TRUE(copia.padrao.contains(QStringLiteral("preenchido com o arquivo '%1'").arg(arquivo))) << copia.padrao.toStdString();
    ASSERT_TRUE(ServidorTeste::executarScript(script("permissoes.sql"), banco, dono,
                                              {QStringLiteral("operadores=") + operadores}, &saida))
        << saida.toStdString();

    // An operator's desktop starts on the server, as on the file.
    instalacao(banco);
    // The PostgreSQL client library takes the user from PGUSER when the connection names none.
    qputenv("PGUSER", operador.toUtf8());
    {
        // The block ends the program before PGUSER is cleared and the registry is copied back.
        InicioPrograma inicio(dir.path());
        ASSERT_TRUE(inicio.Executar());
        TfrmMenuPrincipal *menu = inicio.menuPrincipal();
        ASSERT_NE(menu, nullptr);
        EXPECT_TRUE(DmConexao->UsaServidor());
        EXPECT_TRUE(TestPresenter::global().messages().isEmpty()) << TestPresenter::global().messageTexts().join('\n').toStdString();
        EXPECT_TRUE(TestPresenter::global().errorBoxes().isEmpty()) << TestPresenter::global().errorBoxes().join('\n').toStdString();
        // The expected operator is read from the file instead of being written here. Columns come
        // joined by '|': for "123|Nome", section 0 to 0 is "123" and section 1 onwards is "Nome",
        // whole even if the name held a '|'.
        const QStringList operadora = ConsultarBanco(arquivo, QStringLiteral("SELECT nr_reg_oper, nm_razao_social_oper FROM TB_OPERADORA"));
        ASSERT_EQ(operadora.size(), 1);
        EXPECT_EQ(menu->edtRazaoSocial->text(), operadora.first().section(QLatin1Char('|'), 1));
        // The screen shows the number with a hyphen, which the stored value lacks.
        EXPECT_EQ(menu->edtRegistroZiv->text().remove(QLatin1Char('-')), operadora.first().section(QLatin1Char('|'), 0, 0));
        menu->actPlanosAntigos->trigger();
        ASSERT_FALSE(frmLPlanoAntigo.isNull());
        EXPECT_EQ(frmLPlanoAntigo->cdsLista.recordCount(), 3);
        // locate() moves the current record, so the field read next belongs to P001.
        ASSERT_TRUE(frmLPlanoAntigo->cdsLista.locate(QStringLiteral("cd_plano_oper"), QStringLiteral("P001")));
        EXPECT_EQ(frmLPlanoAntigo->cdsLista.fieldByName(QStringLiteral("nm_comercial_plano")).asString(),
                  QStringLiteral("Zeta Completo"));
        frmLPlanoAntigo->close();
    }
    qunsetenv("PGUSER");

    // Back into a new file: the same rows as the file the server was filled from.
    const QString devolvido = dir.file(QStringLiteral("devolvido.mdb"));
    // Reading the registry back takes no more than an operator's rights.
    const Saida volta = duno_cli({QStringLiteral("--servidor"), conexao(operador), QStringLiteral("copiar-do-servidor"), devolvido});
    ASSERT_EQ(volta.codigo, 0) << volta.erros.toStdString();
    QStringList tabelas;
    // The list comes from the file's own schema, so a new table is compared without touching this
    // test. SQLite's internal tables have no counterpart on the server.
    for (const QString &linha : ConsultarBanco(arquivo, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' "
                                                                        "AND name NOT LIKE 'sqlite%' ORDER BY name")))
        tabelas << linha;
    // An empty list would make both comparisons below pass without comparing anything.
    ASSERT_GT(tabelas.size(), 20);
    // Makes a reader for conteudo; the path is captured by value because the returned lambda
    // outlives the parameter.
    const auto doArquivo = [](const QString &caminho) {
        return [caminho](const QString &sql) { return ConsultarBanco(caminho, sql); };
    };
    // The file that came back and the server's rows are each held against the original, so a
    // conversion error undone on the way back still shows.
    EXPECT_EQ(conteudo(doArquivo(devolvido), tabelas), conteudo(doArquivo(arquivo), tabelas));
    EXPECT_EQ(conteudo([&](const QString &sql) { return ServidorTeste::consultar(banco, sql); }, tabelas),
              conteudo(doArquivo(arquivo), tabelas));

    // What the commands refuse.
    const Saida deNovo = duno_cli({QStringLiteral("--banco"), arquivo, QStringLiteral("--servidor"), conexao(dono),
                                   QStringLiteral("copiar-para-servidor")});
    EXPECT_EQ(deNovo.codigo, 1);
    EXPECT_TRUE(deNovo.erros.contains(QStringLiteral("não está vazio"))) << deNovo.erros.toStdString();
    const Saida porCima = duno_cli({QStringLiteral("--servidor"), conexao(operador), QStringLiteral("copiar-do-servidor"), devolvido});
    EXPECT_EQ(porCima.codigo, 1);
    EXPECT_TRUE(porCima.erros.contains(QStringLiteral("já existe"))) << porCima.erros.toStdString();
    // This one ends with 2, not with the 1 of the two refusals above.
    const Saida comSenha = duno_cli({QStringLiteral("--servidor"), conexao(operador) + QStringLiteral(" password=segredo"),
                                     QStringLiteral("copiar-do-servidor"), dir.file(QStringLiteral("outro.mdb"))});
    EXPECT_EQ(comSenha.codigo, 2);
    EXPECT_TRUE(comSenha.erros.contains(QStringLiteral("não pode trazer a senha"))) << comSenha.erros.toStdString();
    EXPECT_FALSE(comSenha.erros.contains(QStringLiteral("segredo"))) << "the password is never repeated";
}

TEST_F(ServidorPrograma, AStartThatCannotConnectSaysWhatFailedAndEnds)
{
    instalacao(QStringLiteral("banco_que_nao_existe"));
    // A role that exists on the server, so the missing database is the one reason to fail.
    qputenv("PGUSER", "duno_teste");
    InicioPrograma inicio(dir.path());
    EXPECT_FALSE(inicio.Executar());
    EXPECT_EQ(inicio.codigoSaida(), 1);
    ASSERT_EQ(TestPresenter::global().errorBoxes().size(), 1);
    const QString erro = TestPresenter::global().errorBoxes().first();
    // Only the beginning is compared; what follows the reason is left open.
    EXPECT_TRUE(erro.startsWith(QStringLiteral("Não foi possível conectar ao banco de dados %1: o banco de dados "
                                               "'banco_que_nao_existe' não existe nesse servidor")
                                    .arg(ServidorTeste::endereco(QStringLiteral("banco_que_nao_existe")).displayName())))
        << erro.toStdString();
    EXPECT_EQ(inicio.menuPrincipal(), nullptr);
    EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("duno.ini"))));
}
