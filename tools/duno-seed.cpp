// Builds the delivered database: runs the schema, then loads every
// seed/<TABLE>.tsv into its table. Usage: duno-seed SCHEMA.sql SEED_DIR OUT.mdb
#include "ToolSupport.h"
#include "db/DbError.h"
#include "db/SqlFunctions.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

using namespace ToolSupport;

namespace {

// The header line names the target columns, so a file may list them in an order of its own or
// leave some out. The statement is prepared once and run again for each data line.
void loadTable(QSqlDatabase &db, const QString &table, const QString &path)
{
    QStringList lines = QString::fromUtf8(readFile(path)).split(QLatin1Char('\n'));
    if (lines.isEmpty())
        die(QStringLiteral("%1 vazio").arg(path));
    const QStringList columns = lines.takeFirst().trimmed().split(QLatin1Char('\t'));
    QStringList marks;
    for (int i = 0; i < columns.size(); ++i)
        marks << QStringLiteral("?");
    QSqlQuery q(db);
    // Placeholders can stand only for values, so table and column names go into the text itself: a
    // header of A and B gives "(A,B) VALUES (?,?)".
    if (!q.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                       .arg(table, columns.join(QLatin1Char(',')), marks.join(QLatin1Char(',')))))
        die(q.lastError().text());
    int row = 1;
    for (QString line : lines) {
        ++row;
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.isEmpty())
            continue;
        const QStringList values = line.split(QLatin1Char('\t'));
        if (values.size() != columns.size())
            die(QStringLiteral("%1:%2: %3 colunas, esperadas %4").arg(path).arg(row).arg(values.size()).arg(columns.size()));
        // An empty cell is stored as NULL, never as an empty string. Other cells are bound as
        // text, leaving conversion to the column's affinity.
        for (int i = 0; i < values.size(); ++i)
            q.bindValue(i, values[i].isEmpty() ? QVariant() : QVariant(values[i]));
        if (!q.exec())
            die(QStringLiteral("%1:%2: %3").arg(path).arg(row).arg(q.lastError().text()));
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    setToolName("duno-seed");
    const QStringList args = app.arguments();
    if (args.size() != 4)
        die(QStringLiteral("uso: duno-seed SCHEMA.sql PASTA_SEED SAIDA.mdb"));
    const QString out = args[3];
    // All work happens on this neighbour file, so a failure before the final rename leaves an
    // existing output untouched.
    const QString partial = out + QStringLiteral(".partial");
    QFile::remove(partial);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
        db.setDatabaseName(partial);
        if (!db.open())
            die(db.lastError().text());
        // The indexes are built in the program's own NOCASE order, and the
        // file says so, so the program never has to re-sort them.
        try {
            registerSqlFunctions(db);
        } catch (const DbError &e) {
            die(e.message());
        }
        runScript(db, QString::fromUtf8(readFile(args[1])));
        QSqlQuery marca(db);
        if (!marca.exec(QStringLiteral("PRAGMA user_version = %1").arg(TextOrderVersion)))
            die(marca.lastError().text());
        db.transaction();
        const QDir seed(args[2]);
        // chopped(4) drops ".tsv" to get the table name.
        for (const QString &file : seed.entryList({QStringLiteral("*.tsv")}, QDir::Files, QDir::Name))
            loadTable(db, file.chopped(4), seed.filePath(file));
        if (!db.commit())
            die(db.lastError().text());
        // SQLite refuses VACUUM inside a transaction, so it follows the commit.
        QSqlQuery(QStringLiteral("VACUUM"), db);
        db.close();
    }
    // The block above has ended, so no handle or query still uses the connection being removed.
    QSqlDatabase::removeDatabase(QSqlDatabase::defaultConnection);
    putInPlace(partial, out);
    return 0;
}
