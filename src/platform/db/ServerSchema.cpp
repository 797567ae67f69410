/*
 * Builds the program's schema on a PostgreSQL server from statements written for SQLite and keeps
 * a record of them. The database is prepared once, which also creates the table duno_esquema;
 * after that, each statement is translated, run and recorded there in its original form. The
 * record can then be read back in the order of application. Every statement goes through one
 * helper that turns a refusal into an exception, so a failed step stops those after it.
 */
#include "ServerSchema.h"

#include "Connection.h"
#include "DbError.h"
#include "DbErrorText.h"
#include "ServerQuery.h"
#include "SqlDialect.h"
#include "text/FailureText.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {

QSqlQuery run(Connection &server, const QString &sql, const QVariantList &values = {})
{
    QSqlQuery q(server.database());
    if (runOnServer(q, sql, values))
        return q;
    const QSqlError error = q.lastError();
    // 42501 is PostgreSQL's code for insufficient privilege; it gets its own message because
    // another user can solve it.
    if (error.nativeErrorCode() == QLatin1String("42501"))
        throw DbError(FailureText::withDetail(
            QStringLiteral("O usuário '%1' não tem permissão para alterar a estrutura do banco de dados %2. A estrutura "
                           "precisa ser criada ou atualizada para esta versão do DUNO pelo usuário dono do banco: peça "
                           "ao responsável pelo servidor que inicie o DUNO uma vez com esse usuário.")
                .arg(server.server().effectiveUser(), server.displayName()),
            DbErrorText::engineDetail(error)));
    throw DbError(DbErrorText::engineDetail(error));
}

// citext compares by lower(), and orders as the database's locale orders:
// only a locale whose lower() knows accented letters and that orders by
// character code compares as the program's SQLite files do.
void checkLocale(Connection &server)
{
    // By character code Z (90) comes before a (97), and á (225) after b (98). A dictionary order
    // usually puts á before b and fails the test.
    QSqlQuery q = run(server, QStringLiteral("SELECT lower('ÁÇÃO') = 'áção' AND 'Z' < 'a' AND 'á' > 'b'"));
    if (q.next() && q.value(0).toBool())
        return;
    throw DbError(QStringLiteral("O banco de dados %1 não foi criado com o idioma que o DUNO usa para comparar textos "
                                 "(LOCALE 'C.UTF-8'). Crie-o de novo com os comandos da documentação de instalação.")
                      .arg(server.displayName()));
}

} // namespace

namespace ServerSchema {

void create(Connection &server)
{
    // Checked before anything is created, so a database with the wrong locale is left as it was.
    checkLocale(server);
    for (const QString &statement : SqlDialect::serverFoundation())
        run(server, statement);
    run(server, QStringLiteral("CREATE TABLE duno_esquema (ordem integer GENERATED ALWAYS AS IDENTITY PRIMARY KEY, "
                               "comando text NOT NULL)"));
}

void apply(Connection &server, const QString &sqliteStatement)
{
    const QString translated = SqlDialect::serverDefinition(sqliteStatement);
    // The domains come first because the translated statement names them as types. One that an
    // earlier statement created is skipped, as creating it twice would be an error.
    for (const SqlDialect::Domain &domain : SqlDialect::domainsOf(translated)) {
        QSqlQuery exists = run(server, QStringLiteral("SELECT 1 FROM pg_type WHERE typname = ? "
                                                      "AND typnamespace = (SELECT oid FROM pg_namespace "
                                                      "WHERE nspname = current_schema())"),
                               {domain.name});
        if (!exists.next())
            run(server, domain.creation);
    }
    run(server, translated);
    // Recorded only after the translated statement ran, and as the SQLite text, not the
    // translation.
    run(server, QStringLiteral("INSERT INTO duno_esquema (comando) VALUES (?)"), {sqliteStatement.trimmed()});
}

QStringList statements(Connection &server)
{
    // Without ORDER BY the server may return rows in any order, and later statements can depend on
    // earlier ones.
    QSqlQuery q = run(server, QStringLiteral("SELECT comando FROM duno_esquema ORDER BY ordem"));
    QStringList all;
    while (q.next())
        all << q.value(0).toString();
    return all;
}

}
