// Measures the client dataset against the plainest code doing the same work
// in the same run, on generated data, and prints the ratios as its last line:
//   open_ratio  opening a 1,000,000-row, 4-column SELECT / a QSqlQuery loop into a vector
//   apply_ratio applyUpdates of 100,000 inserted rows / a prepared insert loop in one transaction
//   sort_ratio  a case-insensitive index on a text field / std::stable_sort of the same strings
#include "data/ClientDataSet.h"
#include "data/DataSetProvider.h"
#include "db/Connection.h"
#include "db/DbError.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <malloc.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int OpenRows = 1'000'000;
constexpr int ApplyRows = 100'000;

void exec(QSqlQuery &q, const QString &sql)
{
    if (!q.exec(sql))
        throw DbError(q.lastError().text());
}

double residentMegabytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> parts = statm.readAll().split(' ');
    return parts.size() > 1 ? parts.at(1).toDouble() * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0) : 0;
}

QString randomName(QRandomGenerator &random)
{
    static const char *syllables[] = {"ma", "Ri", "jo", "SA", "nu", "Ta", "pe", "LO", "ca", "Vi", "ão", "ça"};
    QString name;
    const int n = 2 + int(random.bounded(4));
    for (int i = 0; i < n; ++i)
        name += QString::fromUtf8(syllables[random.bounded(12)]);
    return name;
}

struct Row
{
    int id;
    QString nome;
    double valor;
    QString data;
};

void generate(Connection &connection)
{
    QSqlQuery q(connection.database());
    exec(q, QStringLiteral("CREATE TABLE T (id INT NOT NULL PRIMARY KEY, nome VARCHAR(40) COLLATE NOCASE, "
                           "valor DOUBLE, dt DATETIME)"));
    for (const char *table : {"U_BASE", "U_CDS"})
        exec(q, QStringLiteral("CREATE TABLE %1 (id INT NOT NULL PRIMARY KEY, nome VARCHAR(40) COLLATE NOCASE, "
                               "valor DOUBLE, dt DATETIME)")
                    .arg(QLatin1String(table)));
    QRandomGenerator random(42);
    TransactionGuard guard(connection);
    q.prepare(QStringLiteral("INSERT INTO T VALUES (?, ?, ?, ?)"));
    for (int i = 0; i < OpenRows; ++i) {
        q.bindValue(0, i + 1);
        q.bindValue(1, randomName(random));
        q.bindValue(2, random.bounded(100000) / 100.0);
        q.bindValue(3, QDate(2000, 1, 1).addDays(random.bounded(9000)).toString(Qt::ISODate));
        if (!q.exec())
            throw DbError(q.lastError().text());
    }
    guard.commit();
}

double measureOpenBaseline(Connection &connection, std::vector<Row> &rows)
{
    QElapsedTimer timer;
    timer.start();
    QSqlQuery q(connection.database());
    q.setForwardOnly(true);
    exec(q, QStringLiteral("SELECT id, nome, valor, dt FROM T"));
    while (q.next())
        rows.push_back({q.value(0).toInt(), q.value(1).toString(), q.value(2).toDouble(), q.value(3).toString()});
    return double(timer.nsecsElapsed());
}

double measureApplyBaseline(Connection &connection, const std::vector<Row> &rows)
{
    QElapsedTimer timer;
    timer.start();
    TransactionGuard guard(connection);
    QSqlQuery q(connection.database());
    q.prepare(QStringLiteral("INSERT INTO U_BASE (id, nome, valor, dt) VALUES (?, ?, ?, ?)"));
    for (int i = 0; i < ApplyRows; ++i) {
        q.bindValue(0, rows[size_t(i)].id);
        q.bindValue(1, rows[size_t(i)].nome);
        q.bindValue(2, rows[size_t(i)].valor);
        q.bindValue(3, rows[size_t(i)].data);
        if (!q.exec())
            throw DbError(q.lastError().text());
    }
    guard.commit();
    return double(timer.nsecsElapsed());
}

double measureApply(Connection &connection, const std::vector<Row> &rows)
{
    DataSetProvider provider(connection);
    provider.setSql(QStringLiteral("SELECT * FROM U_CDS"));
    ClientDataSet cds(QStringLiteral("cdsApply"));
    cds.setProvider(&provider);
    cds.open();
    Field &id = cds.fieldByName(QStringLiteral("id"));
    Field &nome = cds.fieldByName(QStringLiteral("nome"));
    Field &valor = cds.fieldByName(QStringLiteral("valor"));
    Field &dt = cds.fieldByName(QStringLiteral("dt"));
    for (int i = 0; i < ApplyRows; ++i) {
        cds.append();
        id.setValue(rows[size_t(i)].id);
        nome.setValue(rows[size_t(i)].nome);
        valor.setValue(rows[size_t(i)].valor);
        dt.setValue(QDate::fromString(rows[size_t(i)].data, Qt::ISODate));
        cds.post();
    }
    QElapsedTimer timer;
    timer.start();
    if (cds.applyUpdates(0) != 0)
        throw DbError(QStringLiteral("applyUpdates refused rows"));
    return double(timer.nsecsElapsed());
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.db"));
    QFile(path).open(QIODevice::WriteOnly);
    Connection connection(QStringLiteral("bench"));
    connection.setDatabasePath(path);
    try {
        connection.open();
        std::printf("generating %d rows...\n", OpenRows);
        std::fflush(stdout);
        generate(connection);

        std::vector<Row> rows;
        rows.reserve(OpenRows);
        const double openBase = measureOpenBaseline(connection, rows);
        const double applyBase = measureApplyBaseline(connection, rows);
        const double apply = measureApply(connection, rows);

        std::vector<QString> names;
        names.reserve(rows.size());
        for (const Row &r : rows)
            names.push_back(r.nome);
        std::vector<Row>().swap(rows);
        QElapsedTimer timer;
        timer.start();
        std::stable_sort(names.begin(), names.end());
        const double sortBase = double(timer.nsecsElapsed());
        std::vector<QString>().swap(names);
        malloc_trim(0);

        const double residentBefore = residentMegabytes();
        DataSetProvider provider(connection);
        provider.setSql(QStringLiteral("SELECT id, nome, valor, dt FROM T"));
        ClientDataSet cds(QStringLiteral("cdsOpen"));
        cds.setProvider(&provider);
        timer.start();
        cds.open();
        const double open = double(timer.nsecsElapsed());
        const double resident = residentMegabytes();

        cds.addIndex(QStringLiteral("IdxNome"), QStringLiteral("nome"), IndexOption::CaseInsensitive);
        timer.start();
        cds.setIndexName(QStringLiteral("IdxNome"));
        const double sort = double(timer.nsecsElapsed());

        std::printf("open:  baseline %.0f ms, dataset %.0f ms (%d rows)\n", openBase / 1e6, open / 1e6, cds.recordCount());
        std::printf("apply: baseline %.0f ms, dataset %.0f ms (%d rows)\n", applyBase / 1e6, apply / 1e6, ApplyRows);
        std::printf("sort:  baseline %.0f ms, dataset %.0f ms\n", sortBase / 1e6, sort / 1e6);
        std::printf("memory: %.0f MB resident with the 1,000,000 rows open (%.0f MB for the rows)\n", resident,
                    resident - residentBefore);
        std::printf("open_ratio=%.2f apply_ratio=%.2f sort_ratio=%.2f\n", open / openBase, apply / applyBase,
                    sort / sortBase);
    } catch (const DbError &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    } catch (const DataSetError &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
