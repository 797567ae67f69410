/*
 * Tests the database connection on real SQLite files. A helper creates a small table through Qt
 * directly, and each test then opens it through Connection, alone or beside a second connection
 * that stands for another copy of the program. The tests cover the SQL behaviour the statements
 * need, the refusal of unusable files, sharing and exclusive use, transactions, and what a query
 * leaves held on the file. Connections open at the same time have different names, because Qt
 * registers them by name.
 */
#include "TempDir.h"
#include "db/Connection.h"
#include "db/DbError.h"
#include "db/SqlQuery.h"

#include <QFile>
#include <QSqlQuery>
#include <gtest/gtest.h>
#include <optional>

namespace {

QString criarBanco(const TempDir &dir, const QString &nome = QStringLiteral("duno.mdb"))
{
    const QString path = dir.file(nome);
    {
        // The inner block destroys the database handle and the query before removeDatabase, which
        // otherwise finds the connection still in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("setup"));
        db.setDatabaseName(path);
        // EXPECT and not ASSERT, because a fatal assertion can only be used in a function that
        // returns void.
        EXPECT_TRUE(db.open());
        QSqlQuery q(db);
        EXPECT_TRUE(q.exec(QStringLiteral("CREATE TABLE T (id INT PRIMARY KEY, nome VARCHAR(20) COLLATE NOCASE)")));
        // The doubled quote is SQL for a single one, so the second name is stored as Plano
        // O'Brien.
        EXPECT_TRUE(q.exec(QStringLiteral("INSERT INTO T VALUES (1, 'ação'), (2, 'Plano O''Brien')")));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("setup"));
    return path;
}

} // namespace

TEST(Connection, GivesTheSemanticsTheStatementsRelyOn)
{
    TempDir dir;
    Connection c(QStringLiteral("t1"));
    c.setDatabasePath(criarBanco(dir));
    c.open();
    SqlQuery q(c);
    // SQLite has no UCASE, and its own upper() changes only ASCII letters by default. The
    // connection must therefore supply a function that also turns "ç" and "ã" into capitals.
    q.setSql(QStringLiteral("SELECT UCASE(nome) AS U FROM T WHERE UCASE(nome) = UCASE('Ação')"));
    q.open();
    ASSERT_FALSE(q.eof());
    // The alias is U and is asked for as "u": column names are found whatever their case, and so
    // are the parameter, table and field names below.
    EXPECT_EQ(q.asString(QStringLiteral("u")), QStringLiteral("AÇÃO"));

    // Equality of texts ignores letter case.
    q.setSql(QStringLiteral("SELECT id FROM T WHERE nome = :NOME"));
    q.setParam(QStringLiteral("NOME"), QStringLiteral("plano o'brien"));
    q.open();
    EXPECT_EQ(q.asInteger(QStringLiteral("ID")), 2);

    EXPECT_EQ(c.tableNames(), QStringList{QStringLiteral("T")});
    EXPECT_EQ(c.columnNames(QStringLiteral("t")), (QStringList{"id", "nome"}));
}

TEST(Connection, RefusesMissingAndForeignFilesNamingTheCauseInPortugueseAndLeavesThemAsTheyWere)
{
    struct Caso
    {
        const char *nome;
        std::optional<QByteArray> conteudo; // none: no file
        QStringList trechos;                // the sentence, its cause and the engine's detail
    };
    const Caso casos[] = {
        {"missing", std::nullopt, {"Não foi possível abrir o banco de dados", "o arquivo não existe"}},
        {"text",
         QByteArray("isto não é um banco de dados, apenas texto\r\n"),
         {"Não foi possível abrir o banco de dados", "o arquivo não é um banco de dados ou está danificado.",
          "\nDetalhe: file is not a database"}},
    };
    for (const Caso &c : casos) {
        TempDir dir;
        const QString path = dir.file(QStringLiteral("duno.mdb"));
        // Without content nothing is written, and the path stays free for the check that open()
        // creates no file.
        if (c.conteudo)
            dir.write(QStringLiteral("duno.mdb"), *c.conteudo);
        Connection conexao(QStringLiteral("t2"));
        conexao.setDatabasePath(path);
        try {
            conexao.open();
            ADD_FAILURE() << c.nome << ": opened";
        } catch (const DbError &e) {
            // The parts are looked for one by one, so the words between them are not fixed here.
            for (const QString &trecho : c.trechos)
                EXPECT_TRUE(e.message().contains(trecho)) << c.nome << ": " << e.message().toStdString();
        }
        EXPECT_FALSE(conexao.isOpen());
        QFile f(path);
        if (!c.conteudo) {
            // SQLite creates a missing database when it opens it by default, which would leave an
            // empty file in place of the clear error.
            EXPECT_FALSE(f.exists()) << c.nome << ": a file was created";
            continue;
        }
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), *c.conteudo) << c.nome;
    }
}

TEST(Connection, ExclusiveUseExcludesEveryOtherCopy)
{
    TempDir dir;
    const QString path = criarBanco(dir);
    Connection shared(QStringLiteral("shared"));
    shared.setDatabasePath(path);
    shared.open();

    Connection exclusive(QStringLiteral("exclusive"));
    exclusive.setDatabasePath(path);
    // The mode has to be chosen before open(); the call further down shows it refused on an open
    // connection.
    ASSERT_TRUE(exclusive.setShareMode(Connection::ShareMode::Exclusive));

    try {
        exclusive.open();
        ADD_FAILURE() << "opened exclusively while another copy had it open";
    } catch (const DbError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("está em uso por outra cópia do programa"))) << e.message().toStdString();
    }

    shared.close();
    // The failed attempt leaves the object usable: the same connection opens once the other has
    // closed.
    exclusive.open();
    EXPECT_FALSE(exclusive.setShareMode(Connection::ShareMode::DenyNone)) << "mode changed while open";
    // The exclusion works in both directions: an ordinary open fails too while the exclusive one
    // lasts.
    EXPECT_THROW(shared.open(), DbError);
    exclusive.close();
    EXPECT_NO_THROW(shared.open());
}

TEST(Connection, SavepointJournalsMoveToMemoryOnlyOutsideATransaction)
{
    TempDir dir;
    Connection c(QStringLiteral("t7"));
    c.setDatabasePath(criarBanco(dir));
    c.open();
    // Asks through the connection's own handle, since temp_store is a setting of each SQLite
    // connection and not of the file.
    const auto ondeFicam = [&] {
        QSqlQuery q(c.database());
        EXPECT_TRUE(q.exec(QStringLiteral("PRAGMA temp_store")) && q.next());
        return q.value(0).toInt(); // 0: the default, 2: memory
    };
    EXPECT_EQ(ondeFicam(), 0);
    EXPECT_TRUE(c.setSavepointJournalsInMemory(true));
    EXPECT_EQ(ondeFicam(), 2);
    c.beginTransaction();
    // SQLite does not let temp_store change inside a transaction. The call must say so by
    // returning false and leave the value at 2.
    EXPECT_FALSE(c.setSavepointJournalsInMemory(false));
    EXPECT_EQ(ondeFicam(), 2);
    c.rollback();
    EXPECT_TRUE(c.setSavepointJournalsInMemory(false));
    EXPECT_EQ(ondeFicam(), 0);
}

TEST(Connection, TransactionGuardRollsBackUnlessCommitted)
{
    TempDir dir;
    Connection c(QStringLiteral("t5"));
    c.setDatabasePath(criarBanco(dir));
    c.open();
    SqlQuery q(c);
    {
        // The delete does take effect inside the block. Leaving it without commit() undoes it in
        // the guard's destructor, so both rows are back.
        TransactionGuard guard(c);
        q.setSql(QStringLiteral("DELETE FROM T"));
        EXPECT_EQ(q.execSQL(), 2);
    }
    EXPECT_FALSE(c.inTransaction());
    q.setSql(QStringLiteral("SELECT count(*) AS N FROM T"));
    q.open();
    EXPECT_EQ(q.asInteger(QStringLiteral("N")), 2);
    {
        TransactionGuard guard(c);
        q.setSql(QStringLiteral("DELETE FROM T WHERE id = 1"));
        q.execSQL();
        guard.commit();
    }
    q.setSql(QStringLiteral("SELECT count(*) AS N FROM T"));
    q.open();
    // Of the two rows only id 1 was deleted, and the commit made that last beyond the guard.
    EXPECT_EQ(q.asInteger(QStringLiteral("N")), 1);
}

TEST(Connection, AnOpenQueryHasReadItsRowsAndHoldsNothingOnTheFile)
{
    TempDir dir;
    Connection c(QStringLiteral("t6"));
    c.setDatabasePath(criarBanco(dir));
    c.open();
    EXPECT_TRUE(c.activity().isEmpty());

    // A statement stopped on its first row keeps the file locked, and the
    // check says which one.
    {
        // A plain QSqlQuery steps through its rows one at a time, so after the first next() the
        // statement is still running. The end of the block destroys it and releases the file.
        QSqlQuery parado(c.database());
        ASSERT_TRUE(parado.exec(QStringLiteral("SELECT id FROM T ORDER BY id")));
        ASSERT_TRUE(parado.next());
        EXPECT_EQ(c.activity(), QStringList{QStringLiteral("comando ativo: SELECT id FROM T ORDER BY id")});
    }
    EXPECT_TRUE(c.activity().isEmpty());

    SqlQuery q(c);
    q.setSql(QStringLiteral("SELECT id, nome FROM T ORDER BY id"));
    q.open();
    // Checked before any row is consumed: open() has already fetched them all, so the loop below
    // reads from memory.
    EXPECT_TRUE(c.activity().isEmpty()) << c.activity().join(QLatin1Char(';')).toStdString();
    QStringList lidos;
    for (; !q.eof(); q.next())
        lidos << q.asString(QStringLiteral("ID")) + QLatin1Char('=') + q.asString(QStringLiteral("nome"));
    EXPECT_EQ(lidos, (QStringList{"1=ação", "2=Plano O'Brien"}));
    EXPECT_EQ(q.record().fieldName(1), QStringLiteral("nome"));

    {
        TransactionGuard leitura(c, Connection::TransactionKind::Read);
        // A read transaction counts as activity even before a statement has run in it.
        EXPECT_EQ(c.activity(), QStringList{QStringLiteral("transação aberta")});
        leitura.commit();
    }
    EXPECT_TRUE(c.activity().isEmpty());
}

TEST(Connection, AWriteWaitsForAnotherCopysWriteThenFailsInPortugueseAndAReaderNeverBlocksIt)
{
    TempDir dir;
    const QString path = criarBanco(dir);
    // Two connections to one file stand for two running copies of the program.
    Connection escritor(QStringLiteral("t7"));
    escritor.setDatabasePath(path);
    escritor.open();
    Connection outro(QStringLiteral("t8"));
    outro.setDatabasePath(path);
    outro.open();

    // Another copy that has read and stays idle lets this one write.
    SqlQuery leitura(outro);
    leitura.setSql(QStringLiteral("SELECT id FROM T"));
    leitura.open();
    {
        // The query of the other connection is still open here. Its rows were read in full, so it
        // holds no lock that could stop this commit.
        TransactionGuard gravacao(escritor);
        SqlQuery q(escritor);
        q.setSql(QStringLiteral("UPDATE T SET nome = 'novo' WHERE id = 1"));
        EXPECT_EQ(q.execSQL(), 1);
        EXPECT_NO_THROW(gravacao.commit());
    }

    // Another copy in the middle of its write: this one waits, then fails
    // with a sentence that says so, the engine's words as a detail.
    TransactionGuard outraGravacao(outro);
    // Neither guard runs a statement: the right to write is taken when the guard is constructed,
    // so the second constructor is what throws.
    try {
        TransactionGuard gravacao(escritor);
        FAIL() << "the write began while another copy was writing";
    } catch (const DbError &erro) {
        // busy() lets a caller tell a locked database from other errors without reading the
        // message.
        EXPECT_TRUE(erro.busy());
        EXPECT_EQ(erro.message(), QStringLiteral("Não foi possível iniciar a gravação no banco de dados: outra cópia do "
                                                 "programa está gravando nele neste momento. Aguarde alguns instantes "
                                                 "e tente novamente.\nDetalhe: database is locked"));
    }
    // The failed start must not leave the connection believing it is in a transaction. Once the
    // other copy commits, the same connection can begin a write.
    EXPECT_FALSE(escritor.inTransaction());
    outraGravacao.commit();
    TransactionGuard depois(escritor);
    depois.commit();
}
