// Builds the delivered database: runs the schema, then loads every
// seed/<TABLE>.tsv into its table. Usage: duno-seed SCHEMA.sql SEED_DIR OUT.mdb
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextStream>
#include <cstdio>

namespace {

[[noreturn]] void die(const QString &message)
{
    std::fprintf(stderr, "duno-seed: %s\n", qPrintable(message));
    std::exit(1);
}

QString readAll(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        die(QStringLiteral("não foi possível ler %1").arg(path));
    return QString::fromUtf8(f.readAll());
}

void runSchema(QSqlDatabase &db, const QString &schema)
{
    QString statement;
    for (const QString &line : schema.split(QLatin1Char('\n'))) {
        if (line.trimmed().startsWith(QLatin1String("--")))
            continue;
        statement += line + QLatin1Char('\n');
        if (line.trimmed().endsWith(QLatin1Char(';'))) {
            QSqlQuery q(db);
            if (!q.exec(statement))
                die(q.lastError().text() + QLatin1String("\n") + statement);
            statement.clear();
        }
    }
}

void loadTable(QSqlDatabase &db, const QString &table, const QString &path)
{
    QStringList lines = readAll(path).split(QLatin1Char('\n'));
    if (lines.isEmpty())
        die(QStringLiteral("%1 vazio").arg(path));
    const QStringList columns = lines.takeFirst().trimmed().split(QLatin1Char('\t'));
    QStringList marks;
    for (int i = 0; i < columns.size(); ++i)
        marks << QStringLiteral("?");
    QSqlQuery q(db);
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
    const QStringList args = app.arguments();
    if (args.size() != 4)
        die(QStringLiteral("uso: duno-seed SCHEMA.sql PASTA_SEED SAIDA.mdb"));
    const QString out = args[3];
    const QString partial = out + QStringLiteral(".partial");
    QFile::remove(partial);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
        db.setDatabaseName(partial);
        if (!db.open())
            die(db.lastError().text());
        runSchema(db, readAll(args[1]));
        db.transaction();
        const QDir seed(args[2]);
        for (const QString &file : seed.entryList({QStringLiteral("*.tsv")}, QDir::Files, QDir::Name))
            loadTable(db, file.chopped(4), seed.filePath(file));
        if (!db.commit())
            die(db.lastError().text());
        QSqlQuery(QStringLiteral("VACUUM"), db);
        db.close();
    }
    QSqlDatabase::removeDatabase(QSqlDatabase::defaultConnection);
    QFile::remove(out);
    if (!QFile::rename(partial, out))
        die(QStringLiteral("não foi possível criar %1").arg(out));
    return 0;
}
