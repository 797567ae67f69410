/*
 * Translates an engine's native error code into a Portuguese cause, a busy flag or a kind of
 * constraint. Each question first branches on the engine, because SQLite codes are numbers whose
 * low byte is the primary code, while PostgreSQL gives five-character states whose first two
 * characters are the class. Unrecognised codes fall through to an empty phrase, false or None, so
 * callers can ask about any error.
 */
#include "DbErrorText.h"

#include <QSqlError>
#include <sqlite3.h>

namespace {

QString sqliteCause(int code)
{
    // The low byte is the primary code, so one case covers all its extended forms:
    // SQLITE_IOERR_READ is 266, and 266 & 0xff is 10, SQLITE_IOERR.
    switch (code & 0xff) {
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return QStringLiteral("não há permissão de acesso ao arquivo");
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return QStringLiteral("o arquivo está bloqueado por outro programa");
    case SQLITE_READONLY:
        return QStringLiteral("o arquivo ou a pasta não permite gravação");
    case SQLITE_IOERR:
        return QStringLiteral("houve uma falha de leitura ou gravação no disco");
    case SQLITE_CORRUPT:
        return QStringLiteral("o arquivo está danificado");
    case SQLITE_FULL:
        return QStringLiteral("não há espaço livre no disco");
    case SQLITE_CANTOPEN:
        return QStringLiteral("o arquivo não pôde ser aberto (pasta inexistente ou sem permissão)");
    case SQLITE_NOTADB:
        return QStringLiteral("o arquivo não é um banco de dados ou está danificado");
    default:
        return {};
    }
}

QString serverCause(const QString &state)
{
    if (state == QLatin1String("42501"))
        return QStringLiteral("o usuário não tem permissão para isso no servidor");
    if (state == QLatin1String("53100"))
        return QStringLiteral("não há espaço livre no disco do servidor");
    // The prefix takes in the whole class of connection errors, such as 08006. The other two
    // states report a server that is shutting down or has crashed.
    if (state.startsWith(QLatin1String("08")) || state == QLatin1String("57P01") || state == QLatin1String("57P02"))
        return QStringLiteral("a conexão com o servidor foi perdida");
    // A lock not available, a serialization failure and a deadlock: the same three states that
    // isBusy accepts, so the two must change together.
    if (state == QLatin1String("55P03") || state == QLatin1String("40001") || state == QLatin1String("40P01"))
        return QStringLiteral("outra cópia do programa estava usando os mesmos registros");
    if (state == QLatin1String("25006"))
        return QStringLiteral("o servidor só permite leitura");
    return {};
}

} // namespace

namespace DbErrorText {

QString engineCause(const QSqlError &error, Engine engine)
{
    if (engine == Engine::PostgreSQL)
        return serverCause(error.nativeErrorCode());
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok);
    return ok ? sqliteCause(code) : QString();
}

QString engineDetail(const QSqlError &error)
{
    // Falls back to the error's full text when the engine supplied none of its own.
    return error.databaseText().isEmpty() ? error.text() : error.databaseText();
}

bool isBusy(const QSqlError &error, Engine engine)
{
    const QString code = error.nativeErrorCode();
    if (engine == Engine::PostgreSQL)
        return code == QLatin1String("55P03") || code == QLatin1String("40001") || code == QLatin1String("40P01");
    bool ok = false;
    // toInt gives 0 for a text that is not a number, so ok is checked below before the code is
    // believed.
    const int primary = code.toInt(&ok) & 0xff;
    return ok && (primary == SQLITE_BUSY || primary == SQLITE_LOCKED);
}

Constraint violatedConstraint(const QSqlError &error, Engine engine)
{
    const QString code = error.nativeErrorCode();
    if (engine == Engine::PostgreSQL) {
        if (code == QLatin1String("23505"))
            return Constraint::Key;
        if (code == QLatin1String("23502"))
            return Constraint::NotNull;
        if (code == QLatin1String("23503"))
            return Constraint::ForeignKey;
        if (code == QLatin1String("23514"))
            return Constraint::Check;
        // Class 23 holds the integrity violations; one not named above, such as 23P01 (exclusion),
        // becomes Other.
        return code.startsWith(QLatin1String("23")) ? Constraint::Other : Constraint::None;
    }
    bool ok = false;
    const int extended = code.toInt(&ok);
    if (!ok)
        return Constraint::None;
    // The whole extended code is compared, since the low byte is the same for each kind: UNIQUE is
    // 2067 and TRIGGER is 1811, and both give 19, SQLITE_CONSTRAINT, under the mask. The first is
    // Key; the second reaches the default and becomes Other.
    switch (extended) {
    case SQLITE_CONSTRAINT_PRIMARYKEY:
    case SQLITE_CONSTRAINT_UNIQUE:
        return Constraint::Key;
    case SQLITE_CONSTRAINT_NOTNULL:
        return Constraint::NotNull;
    case SQLITE_CONSTRAINT_FOREIGNKEY:
        return Constraint::ForeignKey;
    case SQLITE_CONSTRAINT_CHECK:
        return Constraint::Check;
    default:
        return (extended & 0xff) == SQLITE_CONSTRAINT ? Constraint::Other : Constraint::None;
    }
}

}
