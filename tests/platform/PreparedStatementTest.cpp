/*
 * Runs prepared statements on a SQLite file and checks what they store, count and report. The
 * setup creates table T through a plain Qt connection, and the program's Connection then opens the
 * same file. Values are read back with a separate query while the statement is still alive, so a
 * run that left it stepping would show. Refused rows are passed to updateRefusal to check the code
 * and message that come out of them.
 */
#include "TempDir.h"
#include "data/UpdateRefusal.h"
#include "db/Connection.h"
#include "db/DbError.h"
#include "db/PreparedStatement.h"
#include "db/SqlQuery.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

#include <sqlite3.h>

namespace {

class PreparedStatementTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const QString path = dir.file(QStringLiteral("duno.mdb"));
        {
            // Qt wants no database or query object left when a connection is removed, so both live
            // in this inner block.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("setup"));
            db.setDatabaseName(path);
            ASSERT_TRUE(db.open());
            QSqlQuery q(db);
            // The column valor has no declared type, so SQLite converts nothing and typeof tells
            // the kind that bind really sent. The NOT NULL on nome is what the refusal test runs
            // into.
            ASSERT_TRUE(q.exec(QStringLiteral("CREATE TABLE T (id INT PRIMARY KEY, nome VARCHAR(20) NOT NULL, "
                                              "valor, dados BLOB)")));
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("setup"));
        conexao.setDatabasePath(path);
        conexao.open();
    }

    // Gives "type|value", such as "integer|7". A stored null reads "null|", while a row that is
    // not there gives an invalid QVariant.
    QVariant ler(const QString &coluna, int id)
    {
        SqlQuery q(conexao);
        q.setSql(QStringLiteral("SELECT typeof(%1) AS tipo, %1 AS v FROM T WHERE id = %2").arg(coluna).arg(id));
        q.open();
        return q.eof() ? QVariant() : QVariant(q.asString(QStringLiteral("tipo")) + QLatin1Char('|')
                                                  + q.value(QStringLiteral("v")).toString());
    }

    TempDir dir;
    Connection conexao{QStringLiteral("preparada")};
};

} // namespace

TEST_F(PreparedStatementTest, RunsManyTimesWithEachValueStoredAsItsKind)
{
    {
        // The inner block destroys the statements before the connection is asked for its activity.
        PreparedStatement inserir(conexao, QStringLiteral("INSERT INTO T (id, nome, valor, dados) VALUES (?, ?, ?, ?)"));
        // A bool is expected back as integer 1 and an invalid QVariant as null, since SQLite has
        // no boolean kind.
        const struct
        {
            QVariant valor;
            QVariant dados;
            const char *valorLido;
        } casos[] = {
            {QVariant(1.5), QVariant(QByteArray("\x01\x02", 2)), "real|1.5"},
            {QVariant(qint64(7)), QVariant(), "integer|7"},
            {QVariant(-3), QVariant(), "integer|-3"},
            {QVariant(true), QVariant(), "integer|1"},
            {QVariant(), QVariant(), "null|"},
            {QVariant(QStringLiteral("ação")), QVariant(), "text|ação"},
        };
        int id = 0;
        for (const auto &caso : casos) {
            // Positions count from 0, while ids run from 1 to 6 in the order of the cases; the
            // checks after the loop rely on those ids.
            inserir.bind(0, ++id);
            inserir.bind(1, QStringLiteral("Plano %1 — ç").arg(id));
            inserir.bind(2, caso.valor);
            inserir.bind(3, caso.dados);
            ASSERT_TRUE(inserir.exec()) << inserir.lastError().text().toStdString();
            EXPECT_EQ(inserir.rowsAffected(), 1);
            EXPECT_EQ(ler(QStringLiteral("valor"), id).toString(), QString::fromUtf8(caso.valorLido));
        }
        EXPECT_EQ(ler(QStringLiteral("nome"), 6).toString(), QStringLiteral("text|Plano 6 — ç"));
        // Just the kind is compared here, as the bytes stored are not printable.
        EXPECT_EQ(ler(QStringLiteral("dados"), 1).toString().left(5), QStringLiteral("blob|"));
        EXPECT_EQ(ler(QStringLiteral("dados"), 2).toString(), QStringLiteral("null|"));

        PreparedStatement alterar(conexao, QStringLiteral("UPDATE T SET valor = 0 WHERE id > ?"));
        alterar.bind(0, 2);
        ASSERT_TRUE(alterar.exec());
        // Ids 3, 4, 5 and 6 are above 2, which makes four rows.
        EXPECT_EQ(alterar.rowsAffected(), 4);
    }
    // Nothing is left stepping or holding the file between two runs.
    EXPECT_TRUE(conexao.activity().isEmpty());
}

TEST_F(PreparedStatementTest, ARefusedRowTellsTheEnginesCodeAsTheRefusalMessagesExpect)
{
    PreparedStatement inserir(conexao, QStringLiteral("INSERT INTO T (id, nome) VALUES (?, ?)"));
    inserir.bind(0, 1);
    inserir.bind(1, QStringLiteral("a"));
    ASSERT_TRUE(inserir.exec());

    inserir.bind(0, 1);
    inserir.bind(1, QStringLiteral("b"));
    EXPECT_FALSE(inserir.exec());
    // This is SQLite's extended code, which tells a repeated key from the other constraint
    // failures.
    EXPECT_EQ(inserir.lastError().nativeErrorCode(), QString::number(SQLITE_CONSTRAINT_PRIMARYKEY));
    EXPECT_EQ(updateRefusal(inserir.lastError(), UpdateKind::Insert, Engine::SQLite).kind, UpdateErrorKind::KeyViolation);

    inserir.bind(0, 2);
    // Key 2 is still free, so the null name alone can cause this refusal; the same key is accepted
    // further down because the refused row stored nothing.
    inserir.bind(1, QVariant());
    EXPECT_FALSE(inserir.exec());
    EXPECT_TRUE(updateRefusal(inserir.lastError(), UpdateKind::Insert, Engine::SQLite)
                    .message.startsWith(QStringLiteral("Um campo obrigatório deste registro ficou sem valor.")));

    // The statement serves again after a refusal.
    inserir.bind(0, 2);
    inserir.bind(1, QStringLiteral("c"));
    EXPECT_TRUE(inserir.exec());
    // A run that succeeds clears the error of the run before it.
    EXPECT_FALSE(inserir.lastError().isValid());
    EXPECT_TRUE(conexao.activity().isEmpty());

    // A statement that cannot be prepared throws from the constructor, unlike a refused row, where
    // exec returns false and lastError tells why.
    EXPECT_THROW(PreparedStatement(conexao, QStringLiteral("INSERT INTO Inexistente VALUES (?)")), DbError);
}
