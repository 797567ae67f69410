/*
 * Exercises TDmConexao::Conectar and ConectarModo against real SQLite files in temporary folders:
 * how the database folder is found through duno.ini, the program's folder or the user's answer,
 * what is written back to duno.ini, and how missing write permission, other holders of the file
 * and a foreign database are handled. criarBanco builds a minimal database, each test connects to
 * it, and the result is read from the connection's state, the bytes on disk and the messages
 * collected by TestPresenter. That presenter is shared by the whole process, so tests that count
 * messages reset it first.
 */
#include "TempDir.h"
#include "TestPresenter.h"
#include "UDmConexao.h"
#include "UTOperadora.h"
#include "db/DbError.h"
#include "db/ShareLock.h"
#include "text/Windows1252.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <gtest/gtest.h>
#include <thread>

namespace {

// Creates the folder if needed and a database with one TB_OPERADORA row, whose values the tests
// look for later. The extras run after that insert, so a trigger that refuses inserts can be added
// without blocking the row itself.
void criarBanco(const QString &pasta, const QStringList &extras = {})
{
    QDir().mkpath(pasta);
    const QString nome = QStringLiteral("criar");
    {
        // Handle and query live in this block so that they are gone before removeDatabase; the
        // same connection name can then be used again by the next call.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), nome);
        db.setDatabaseName(QDir(pasta).filePath(QStringLiteral("duno.mdb")));
        EXPECT_TRUE(db.open());
        QSqlQuery q(db);
        EXPECT_TRUE(q.exec(QStringLiteral("CREATE TABLE TB_OPERADORA (nr_reg_oper VARCHAR(6), cd_cnpj_oper VARCHAR(14), "
                                          "nm_razao_social_oper VARCHAR(100))")));
        EXPECT_TRUE(q.exec(QStringLiteral("INSERT INTO TB_OPERADORA VALUES ('123456', '11222333000181', 'Operadora')")));
        for (const QString &sql : extras)
            EXPECT_TRUE(q.exec(sql)) << sql.toStdString();
        db.close();
    }
    QSqlDatabase::removeDatabase(nome);
}

// A missing file reads as an empty array, so "no duno.ini" can be compared like any other content.
QByteArray lerArquivo(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The exact bytes expected after a rewrite: DiretorioBase stands above the section header, lines
// end in CRLF and the text is Windows-1252. Any earlier content is expected to be replaced, not
// merged.
QByteArray iniEsperado(const QString &diretorio)
{
    return Windows1252::encode(QStringLiteral("DiretorioBase=%1\r\n[Defaults]\r\nServidorInternet=recepcao.ziv.gov.br\r\n"
                                              "PortaServico=80\r\n").arg(diretorio));
}

struct Cenario
{
    // Becomes part of the gtest name, so it must be unique and use only letters, digits and
    // underscores.
    const char *nome;
    bool bancoNoPrograma;
    bool bancoNaOutra;
    const char *ini;                 // null: no duno.ini; "@OUTRA" stands for the other folder
    // nullopt means the user cancels. Cases that must not ask at all use it too, and
    // pedidosEsperados tells the two apart.
    std::optional<const char *> resposta; // what the folder dialog answers, when asked
    int pedidosEsperados;
    const char *diretorioEsperado;   // "@PROGRAMA", "@OUTRA" or "" when the program ends
    // When false, duno.ini must keep its bytes, or stay absent if there was none.
    bool iniReescrito;
};

// gtest finds this by argument-dependent lookup and prints the scenario's name on failure instead
// of the raw bytes of the struct.
void PrintTo(const Cenario &c, std::ostream *os)
{
    *os << c.nome;
}

class ConectarCenarios : public ::testing::TestWithParam<Cenario>
{
protected:
    void SetUp() override { TestPresenter::global().reset(); }
};

// Both folders are passed with a final slash, so "@PROGRAMA../dados" expands to
// ".../programa/../dados", the other folder written without its own final slash.
QString expandir(QString text, const QString &programa, const QString &outra)
{
    return text.replace(QLatin1String("@PROGRAMA"), programa).replace(QLatin1String("@OUTRA"), outra);
}

} // namespace

TEST_P(ConectarCenarios, LocatesTheDatabaseThroughDunoIni)
{
    const Cenario &c = GetParam();
    TempDir raiz;
    const QString programa = raiz.file(QStringLiteral("programa")) + '/';
    const QString outra = raiz.file(QStringLiteral("dados")) + '/';
    QDir().mkpath(programa);
    QDir().mkpath(outra);
    if (c.bancoNoPrograma)
        criarBanco(programa);
    if (c.bancoNaOutra)
        criarBanco(outra);
    const QString ini = programa + QStringLiteral("duno.ini");
    // Stays empty when the scenario has no duno.ini, which matches what lerArquivo returns for a
    // missing file.
    QByteArray iniOriginal;
    if (c.ini) {
        iniOriginal = Windows1252::encode(expandir(QString::fromUtf8(c.ini), programa, outra));
        // The file object ends with this block, which flushes and closes it before Conectar reads
        // the file.
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(iniOriginal);
    }

    int pedidos = 0;
    TDmConexao conexao(programa);
    // Stands in for the folder dialog and must be set before Conectar. It counts its calls, so a
    // scenario also fails when the user is asked needlessly.
    conexao.DefinirPedidoDiretorio([&](const QString &nomeArquivo) -> std::optional<QString> {
        ++pedidos;
        EXPECT_EQ(nomeArquivo, QStringLiteral("duno.mdb"));
        if (!c.resposta)
            return std::nullopt;
        return expandir(QString::fromUtf8(*c.resposta), programa, outra);
    });
    conexao.Conectar();

    EXPECT_EQ(pedidos, c.pedidosEsperados);
    const QString esperado = expandir(QString::fromUtf8(c.diretorioEsperado), programa, outra);
    // An empty expectation means that the user gave up: Conectar returns normally, asks for the
    // program to end and leaves the connection closed.
    if (esperado.isEmpty()) {
        EXPECT_TRUE(conexao.EncerramentoSolicitado());
        EXPECT_FALSE(conexao.ADOConnection.isOpen());
    } else {
        EXPECT_FALSE(conexao.EncerramentoSolicitado());
        EXPECT_TRUE(conexao.ADOConnection.isOpen());
        EXPECT_EQ(conexao.DiretorioBanco(), esperado);
        ASSERT_NE(Operadora(), nullptr);
        EXPECT_EQ(Operadora()->Registro, QStringLiteral("123456"));
    }
    if (c.iniReescrito)
        EXPECT_EQ(lerArquivo(ini), iniEsperado(esperado));
    else
        EXPECT_EQ(lerArquivo(ini), iniOriginal);
    EXPECT_TRUE(TestPresenter::global().messages().isEmpty());
    EXPECT_FALSE(QFile::exists(conexao.CaminhoBanco() + 'x'));
}

// Some cases turn on a detail of the value. In the two without a trailing slash, "dados" does hold
// the database, yet the value must not lead there: the program's folder is used or, without a
// database in it, the user is asked. OtherLetterCase expects the key to match in lower case.
// AfterTheDefaultsSection expects a key below a section header to count and the first of two to
// win, so @OUTRA is used and the file is left alone.
INSTANTIATE_TEST_SUITE_P(
    DunoIni, ConectarCenarios,
    ::testing::Values(
        Cenario{"FirstStartBesideTheProgram", true, false, nullptr, std::nullopt, 0, "@PROGRAMA", true},
        Cenario{"EmptyValue", true, false, "DiretorioBase=\r\n[Defaults]\r\n", std::nullopt, 0, "@PROGRAMA", true},
        Cenario{"FolderWithoutTheFile", true, true, "DiretorioBase=@PROGRAMAnada/\r\n", std::nullopt, 0, "@PROGRAMA", true},
        Cenario{"ValueWithoutTrailingSlashFallsBackToProgram", true, true, "DiretorioBase=@PROGRAMA../dados\r\n",
                std::nullopt, 0, "@PROGRAMA", true},
        Cenario{"ValueWithoutTrailingSlashAsksTheUser", false, true, "DiretorioBase=@PROGRAMA../dados\r\n", "@OUTRA", 1,
                "@OUTRA", true},
        Cenario{"OtherLetterCase", true, true, "diretoriobase=@OUTRA\r\n", std::nullopt, 0, "@OUTRA", false},
        Cenario{"AfterTheDefaultsSection", true, true,
                "[Defaults]\r\nServidorInternet=x\r\nDiretorioBase=@OUTRA\r\nDiretorioBase=@PROGRAMA\r\n", std::nullopt, 0,
                "@OUTRA", false},
        Cenario{"NothingAnywhereAndTheUserCancels", false, false, nullptr, std::nullopt, 1, "", false},
        Cenario{"NothingBesideTheProgramAndTheUserChooses", false, true, nullptr, "@OUTRA", 1, "@OUTRA", true}),
    [](const auto &info) { return std::string(info.param.nome); });

class TesteGravacao : public ::testing::Test
{
protected:
    void SetUp() override { TestPresenter::global().reset(); }
};

TEST_F(TesteGravacao, AWritableDatabaseKeepsNoTestRowAndShowsNothing)
{
    TempDir dir;
    criarBanco(dir.path());
    TDmConexao conexao(dir.path());
    conexao.Conectar();
    EXPECT_FALSE(conexao.SemPermissaoGravacao());
    EXPECT_TRUE(TestPresenter::global().messages().isEmpty());
    // criarBanco left one row, so a trial insert that was not undone would make this 2.
    conexao.AbrirConsulta(QStringLiteral("SELECT count(*) AS N FROM TB_OPERADORA"));
    EXPECT_EQ(conexao.qryGeneric.asInteger(QStringLiteral("N")), 1);
    EXPECT_FALSE(conexao.ADOConnection.inTransaction());
}

TEST_F(TesteGravacao, ARefusedInsertWarnsAndStartUpGoesOn)
{
    TempDir dir;
    // RAISE(ABORT) makes each insert fail while reads go on working, which gives a refused write
    // without touching file permissions.
    criarBanco(dir.path(), {QStringLiteral("CREATE TRIGGER recusa BEFORE INSERT ON TB_OPERADORA "
                                           "BEGIN SELECT RAISE(ABORT, 'somente leitura'); END")});
    TDmConexao conexao(dir.path());
    conexao.Conectar();
    EXPECT_TRUE(conexao.SemPermissaoGravacao());
    ASSERT_EQ(TestPresenter::global().messages().size(), 1);
    const auto &m = TestPresenter::global().messages().first();
    EXPECT_EQ(m.text, QStringLiteral("Você não possui permissão para gravar dados na pasta onde o banco de dados está armazenado."));
    EXPECT_EQ(m.type, MsgDlgType::Error);
    EXPECT_EQ(m.buttons, MsgDlgButtons(MsgDlgBtn::Ok));
    EXPECT_TRUE(conexao.ADOConnection.isOpen());
    // ABORT undoes only the failing statement and leaves an open transaction open, so the
    // connection code has to end it itself.
    EXPECT_FALSE(conexao.ADOConnection.inTransaction());
}

TEST_F(TesteGravacao, AReadOnlyFolderWarnsWithoutTryingTheInsert)
{
    TempDir raiz;
    // A subfolder, so that the temporary root stays writable when this one loses its write
    // permission.
    const QString pasta = raiz.file(QStringLiteral("somente-leitura"));
    criarBanco(pasta);
    // An insert that would succeed: only the folder's attribute can give the warning.
    TDmConexao conexao(pasta);
    QFile::setPermissions(pasta, QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup
                                     | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther);
    conexao.Conectar();
    // Write permission must come back before TempDir cleans up, because deleting a file needs
    // write access to its folder.
    QFile::setPermissions(pasta, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_TRUE(conexao.SemPermissaoGravacao());
    EXPECT_EQ(TestPresenter::global().messages().size(), 1);
    EXPECT_TRUE(conexao.ADOConnection.isOpen());
}

TEST_F(TesteGravacao, ConectarModoReopensExclusiveOnlyWhenNoOtherCopyHoldsTheFile)
{
    TempDir dir;
    criarBanco(dir.path());
    TDmConexao conexao(dir.path());
    conexao.Conectar();
    Connection outraCopia(QStringLiteral("outra-copia"));
    outraCopia.setDatabasePath(conexao.CaminhoBanco());
    outraCopia.open();

    // ConectarModo returns false on an open connection, as checked further down, so it is closed
    // first; the refusal that follows then comes from outraCopia holding the file.
    conexao.ADOConnection.close();
    EXPECT_FALSE(conexao.ConectarModo(conexao.ADOConnection, true, 0));
    EXPECT_FALSE(conexao.ADOConnection.isOpen());
    outraCopia.close();
    EXPECT_TRUE(conexao.ConectarModo(conexao.ADOConnection, true, 10));
    EXPECT_FALSE(conexao.ConectarModo(conexao.ADOConnection, false, 1)) << "the mode changed on an open connection";
    // Even a connection that denies nothing to others is refused while the exclusive one is open.
    outraCopia.setShareMode(Connection::ShareMode::DenyNone);
    EXPECT_THROW(outraCopia.open(), DbError);
    conexao.ADOConnection.close();
    // Reopened in shared mode, the same file admits the other connection.
    EXPECT_TRUE(conexao.ConectarModo(conexao.ADOConnection, false, 1));
    EXPECT_NO_THROW(outraCopia.open());
}

TEST(ConectarInicio, ASecondCopyStartedWhileAnotherHasTheDatabaseAloneWaitsForItToLetGo)
{
    TestPresenter::global().reset();
    TempDir dir;
    criarBanco(dir.path());
    // The other copy, compacting at its own start.
    ShareLock outraCopia(dir.file(QStringLiteral("duno.mdb")));
    // Locked before the thread starts, so Conectar is sure to meet the lock.
    ASSERT_EQ(outraCopia.acquire(ShareLock::Mode::Exclusive), ShareLock::Result::Acquired);
    // The lock is let go after 1.5 seconds, so Conectar passes only if it keeps waiting at least
    // that long instead of failing at once.
    std::thread soltar([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        outraCopia.release();
    });
    TDmConexao conexao(dir.path());
    EXPECT_NO_THROW(conexao.Conectar());
    // Must be reached on every path, since destroying a thread that was not joined ends the
    // process. EXPECT_NO_THROW catches an exception from Conectar, so the join still happens.
    soltar.join();
    EXPECT_TRUE(conexao.ADOConnection.isOpen());
    ASSERT_NE(Operadora(), nullptr);
    EXPECT_EQ(Operadora()->Registro, QStringLiteral("123456"));
}

TEST(ConectarInicio, AFolderWindows1252CannotHoldIsUsedButNeverWrittenCorruptedToDunoIni)
{
    struct Caso
    {
        const char *pasta;
        bool iniGravado;
    };
    // Windows-1252 has ç and ã but neither Ω nor the Chinese characters. The second folder must
    // still be used for the session, with no duno.ini created rather than one holding a damaged
    // path.
    const Caso casos[] = {
        {"programa-ação", true},
        {"programa-Ωmega-数据", false},
    };
    for (const Caso &c : casos) {
        TestPresenter::global().reset();
        TempDir raiz;
        const QString programa = raiz.file(QString::fromUtf8(c.pasta)) + '/';
        criarBanco(programa);
        TDmConexao conexao(programa);
        conexao.Conectar();
        EXPECT_TRUE(conexao.ADOConnection.isOpen()) << c.pasta;
        EXPECT_EQ(conexao.DiretorioBanco(), programa) << c.pasta;
        const QString ini = programa + QStringLiteral("duno.ini");
        EXPECT_EQ(QFile::exists(ini), c.iniGravado) << c.pasta;
        if (c.iniGravado) {
            EXPECT_EQ(lerArquivo(ini), iniEsperado(programa)) << c.pasta;
        }
        EXPECT_TRUE(TestPresenter::global().messages().isEmpty()) << c.pasta;
    }
}

TEST(ConectarInicio, AnotherProgramsDatabaseIsRefusedWithoutBeingCompactedOrTouched)
{
    TempDir dir;
    // A database of another program, with room a compaction would reclaim.
    const QString nome = QStringLiteral("alheio");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), nome);
        db.setDatabaseName(dir.file(QStringLiteral("duno.mdb")));
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(QStringLiteral("CREATE TABLE foo (x)")));
        // Fills 200 rows of 2000 random bytes, about 400 KB. Deleting them leaves free pages
        // inside the file, so a compaction would change its bytes and fail the final comparison.
        ASSERT_TRUE(q.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200) "
                                          "INSERT INTO foo SELECT randomblob(2000) FROM n")));
        ASSERT_TRUE(q.exec(QStringLiteral("DELETE FROM foo")));
        db.close();
    }
    QSqlDatabase::removeDatabase(nome);
    const QByteArray antes = lerArquivo(dir.file(QStringLiteral("duno.mdb")));

    TDmConexao conexao(dir.path());
    try {
        conexao.Conectar();
        // Reached only when Conectar did not throw, which would mean that the foreign database was
        // accepted.
        ADD_FAILURE() << "another program's database was accepted";
    } catch (const DbError &erro) {
        EXPECT_TRUE(erro.message().contains(QStringLiteral("não tem a estrutura do DUNO"))) << erro.message().toStdString();
    }
    // Closed before the file is read again, so that the comparison sees its final state.
    conexao.ADOConnection.close();
    EXPECT_EQ(lerArquivo(dir.file(QStringLiteral("duno.mdb"))), antes);
}
