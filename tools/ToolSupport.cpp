/*
 * Shared helpers for command-line tools: reading and writing files and running SQL scripts.
 * Failures end in die, which prints the tool's name and the reason and exits with code 1, so
 * callers get no error value to check.
 */
#include "ToolSupport.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <cstdio>
#include <cstdlib>

namespace {
const char *g_toolName = "duno-tool";
}

namespace ToolSupport {

void setToolName(const char *name)
{
    // Only the pointer is kept, so the text must live as long as the tool may call die.
    g_toolName = name;
}

void die(const QString &message)
{
    std::fprintf(stderr, "%s: %s\n", g_toolName, qPrintable(message));
    std::exit(1);
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        die(QStringLiteral("não foi possível ler %1").arg(path));
    return f.readAll();
}

void runScript(QSqlDatabase &db, const QString &script)
{
    QString statement;
    for (const QString &line : script.split(QLatin1Char('\n'))) {
        // Comment lines are dropped only while nothing has been gathered; inside a statement they
        // are sent along with it.
        if (statement.isEmpty() && line.trimmed().startsWith(QLatin1String("--")))
            continue;
        statement += line + QLatin1Char('\n');
        // A statement ends at a line whose last visible character is a semicolon, so one in the
        // middle of a line does not split it.
        if (line.trimmed().endsWith(QLatin1Char(';'))) {
            QSqlQuery q(db);
            if (!q.exec(statement))
                die(q.lastError().text() + QLatin1String("\n") + statement);
            statement.clear();
        }
    }
    if (!statement.trimmed().isEmpty())
        die(QStringLiteral("comando sem ';' no fim: %1").arg(statement));
}

void writeFileAtomically(const QString &path, const QByteArray &bytes)
{
    // Written beside the target first, so a failed write leaves the existing file as it was.
    const QString partial = path + QStringLiteral(".partial");
    QFile f(partial);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size() || !f.flush())
        die(QStringLiteral("não foi possível gravar %1").arg(partial));
    f.close();
    putInPlace(partial, path);
}

void putInPlace(const QString &partial, const QString &path)
{
    // QFile::rename does not overwrite, so the old file has to go first. A target that does not
    // exist yet is fine.
    QFile::remove(path);
    if (!QFile::rename(partial, path))
        die(QStringLiteral("não foi possível criar %1").arg(path));
}

}
