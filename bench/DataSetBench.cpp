// Measures the client dataset against the plainest code doing the same work
// in the same run, on generated data, and prints the ratios as its last line:
//   open_ratio   opening a 1,000,000-row, 4-column SELECT / a QSqlQuery loop into a vector
//   apply_ratio  applyUpdates of 100,000 inserted rows / a prepared insert loop in one transaction
//   sort_ratio   building a case-insensitive index on a text field / std::stable_sort of the same strings
//   post_ratio   appending and posting 1,000,000 rows one by one under a unique case-insensitive
//                index / opening the 1,000,000 rows in bulk (the mean of an open before the
//                appends and one right after them)
//   edit_ratio   editing and posting one field of each of the 1,000,000 rows under an index on
//                another field / opening them in bulk
//   locate_ratio 1,000,000 locates on the indexed key / as many finds in a std::unordered_map
//   nested_ratio opening 100,000 masters with their 1,000,000 nested details and walking them
//                all / one ordered QSqlQuery over the same rows
#include "BenchSupport.h"
#include "data/ClientDataSet.h"
#include "data/DataSetProvider.h"
#include "db/Connection.h"
#include "db/DbError.h"

#include <QCoreApplication>
#include <QFile>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <malloc.h>
#include <random>
#include <unordered_map>
#include <vector>

namespace {

// Fills a temporary SQLite database with generated rows, then times each dataset operation beside
// a plainer equivalent, all over one shared connection. The rows read by the open baseline stay in
// memory and feed the apply, sort, post and locate measurements, so that baseline has to run
// first. Each measuring function returns nanoseconds and keeps its preparation ahead of its
// stopwatch. Datasets live in inner blocks or functions, so that their memory is released before
// later steps. A failed statement or check throws, and main turns that into exit code 1 without
// printing the ratios.
constexpr int OpenRows = 1'000'000;
constexpr int ApplyRows = 100'000;
constexpr int Masters = 100'000;
// Gives 100,000 * 10 = 1,000,000 details, as many rows as OpenRows.
constexpr int DetailsPerMaster = 10;

// The date stays as the ISO text the query returned. The apply baseline binds it back unchanged,
// while the dataset measurements parse it into a QDate before their stopwatch starts.
struct Row
{
    int id;
    QString nome;
    double valor;
    QString data;
};

void generate(Connection &connection)
{
    // One column list for the three tables, so that both apply measurements insert into the same
    // layout. U_BASE and U_CDS stay empty here: they receive rows with the ids of T, which would
    // collide on the primary key if either were filled twice.
    const QString columns = QStringLiteral("(id INT NOT NULL PRIMARY KEY, nome VARCHAR(40) COLLATE NOCASE, "
                                           "valor DOUBLE, dt DATETIME)");
    bench::exec(connection, {QStringLiteral("CREATE TABLE T ") + columns, QStringLiteral("CREATE TABLE U_BASE ") + columns,
                             QStringLiteral("CREATE TABLE U_CDS ") + columns,
                             QStringLiteral("CREATE TABLE M (id_m INT NOT NULL PRIMARY KEY, nome VARCHAR(40))"),
                             QStringLiteral("CREATE TABLE D (id_d INT NOT NULL PRIMARY KEY, id_m INT NOT NULL, valor DOUBLE)"),
                             QStringLiteral("CREATE INDEX D_M ON D (id_m)")});
    // The fixed seed gives the same data on every run. The draws for T, M and D come from this one
    // sequence, so adding or reordering a draw changes all values generated after it.
    QRandomGenerator random(42);
    // One transaction around all the inserts spares SQLite a commit, with its flush to disk, for
    // each of more than two million rows.
    TransactionGuard guard(connection);
    QSqlQuery q(connection.database());
    q.prepare(QStringLiteral("INSERT INTO T VALUES (?, ?, ?, ?)"));
    for (int i = 0; i < OpenRows; ++i) {
        q.bindValue(0, i + 1);
        q.bindValue(1, bench::randomName(random));
        q.bindValue(2, random.bounded(100000) / 100.0);
        // Offsets run from 0 to 8999 days, which gives dates from 2000-01-01 to 2024-08-21.
        q.bindValue(3, QDate(2000, 1, 1).addDays(random.bounded(9000)).toString(Qt::ISODate));
        if (!q.exec())
            throw DbError(q.lastError().text());
    }
    q.prepare(QStringLiteral("INSERT INTO M VALUES (?, ?)"));
    QSqlQuery d(connection.database());
    d.prepare(QStringLiteral("INSERT INTO D VALUES (?, ?, ?)"));
    for (int m = 1; m <= Masters; ++m) {
        q.bindValue(0, m);
        q.bindValue(1, bench::randomName(random));
        if (!q.exec())
            throw DbError(q.lastError().text());
        for (int k = 0; k < DetailsPerMaster; ++k) {
            // Numbers the details without gaps across masters: m = 3, k = 4 gives 2 * 10 + 4 + 1 =
            // 25, and the last one is 1,000,000. Within a master, id_d order is therefore
            // insertion order.
            d.bindValue(0, (m - 1) * DetailsPerMaster + k + 1);
            d.bindValue(1, m);
            d.bindValue(2, random.bounded(1000) / 10.0);
            if (!d.exec())
                throw DbError(d.lastError().text());
        }
    }
    guard.commit();
}

// Appends to rows, which the caller has reserved, so that no reallocation is counted in the time.
// Converting the values to the types of Row is counted.
double measureOpenBaseline(Connection &connection, std::vector<Row> &rows)
{
    const bench::Stopwatch watch;
    QSqlQuery q(connection.database());
    // Lets the driver drop each row once it is passed instead of caching the whole result, which
    // this loop never goes back to.
    q.setForwardOnly(true);
    bench::exec(q, QStringLiteral("SELECT id, nome, valor, dt FROM T"));
    while (q.next())
        rows.push_back({q.value(0).toInt(), q.value(1).toString(), q.value(2).toDouble(), q.value(3).toString()});
    return watch.nanoseconds();
}

// Needs at least ApplyRows entries in rows, since it indexes them unchecked. The commit falls
// inside the measured time.
double measureApplyBaseline(Connection &connection, const std::vector<Row> &rows)
{
    const bench::Stopwatch watch;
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
    return watch.nanoseconds();
}

double measureApply(Connection &connection, const std::vector<Row> &rows)
{
    // Declared before the dataset that holds a pointer to it, so that it is destroyed after that
    // dataset.
    DataSetProvider provider(connection);
    provider.setSql(QStringLiteral("SELECT * FROM U_CDS"));
    ClientDataSet cds(QStringLiteral("cdsApply"));
    cds.setProvider(&provider);
    cds.open();
    // The fields are looked up once and the references reused for each record, which keeps the
    // search by name out of the loop.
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
    // The appends and posts above are preparation: the time covers just sending the pending rows
    // to the database. A result other than zero means that rows were refused, and a partial insert
    // would make the ratio meaningless.
    const bench::Stopwatch watch;
    if (cds.applyUpdates(0) != 0)
        throw DbError(QStringLiteral("applyUpdates refused rows"));
    return watch.nanoseconds();
}

// Edits one field of every row, in the order of an index on another field.
double measureEdit(ClientDataSet &cds)
{
    Field &valor = cds.fieldByName(QStringLiteral("valor"));
    const bench::Stopwatch watch;
    for (cds.first(); !cds.eof(); cds.next()) {
        cds.edit();
        // The field changed must not belong to the active index. The rows then keep their places
        // and next() meets each one once; a changed index key could move the current row ahead and
        // have it visited again.
        valor.setValue(valor.asFloat() + 1);
        cds.post();
    }
    return watch.nanoseconds();
}

// Appends the rows one by one under a unique case-insensitive index on a
// text key in random order; the keys are given back for the locates.
double measurePost(ClientDataSet &cds, const std::vector<Row> &rows, std::vector<QString> &keys)
{
    // This dataset has no provider: its fields and index are declared by hand before
    // createDataSet, and the field references are taken after it.
    cds.addField({.name = QStringLiteral("id"), .type = FieldType::Integer});
    cds.addField({.name = QStringLiteral("chave"), .type = FieldType::String, .size = 60});
    cds.addField({.name = QStringLiteral("valor"), .type = FieldType::Float});
    cds.addField({.name = QStringLiteral("dt"), .type = FieldType::Date});
    cds.addIndex(QStringLiteral("IdxChave"), QStringLiteral("chave"), IndexOption::CaseInsensitive | IndexOption::Unique);
    cds.createDataSet();
    cds.setIndexName(QStringLiteral("IdxChave"));
    Field &id = cds.fieldByName(QStringLiteral("id"));
    Field &chave = cds.fieldByName(QStringLiteral("chave"));
    Field &valor = cds.fieldByName(QStringLiteral("valor"));
    Field &dt = cds.fieldByName(QStringLiteral("dt"));
    keys.reserve(rows.size());
    std::vector<QDate> dates;
    dates.reserve(rows.size());
    for (const Row &row : rows) {
        // The id makes the keys unique even where names repeat or differ just in case: "Ana" in
        // rows 7 and 12 gives "Ana7" and "Ana12". Without it the unique index would meet
        // duplicates.
        keys.push_back(row.nome + QString::number(row.id));
        dates.push_back(QDate::fromString(row.data, Qt::ISODate));
    }
    // Keys and dates are ready by now, so neither concatenation nor date parsing counts as posting
    // time.
    const bench::Stopwatch watch;
    for (size_t i = 0; i < rows.size(); ++i) {
        cds.append();
        id.setValue(rows[i].id);
        chave.setValue(keys[i]);
        valor.setValue(rows[i].valor);
        dt.setValue(dates[i]);
        cds.post();
    }
    return watch.nanoseconds();
}

// Opens the 1,000,000 rows in bulk into a dataset of its own.
double measureOpen(Connection &connection)
{
    DataSetProvider provider(connection);
    provider.setSql(QStringLiteral("SELECT id, nome, valor, dt FROM T"));
    ClientDataSet cds(QStringLiteral("cdsOpenAfter"));
    cds.setProvider(&provider);
    // Starts once the provider is set up, and the return value is computed before the dataset is
    // destroyed, so the time is that of open() alone. The query is the same as for the first open,
    // since the two are averaged.
    const bench::Stopwatch watch;
    cds.open();
    return watch.nanoseconds();
}

double measureLocate(ClientDataSet &cds, const std::vector<QString> &keys)
{
    const bench::Stopwatch watch;
    // Each key was posted, so a miss is an error of the run and not a slow case to be timed.
    for (const QString &key : keys)
        if (!cds.locate(QStringLiteral("chave"), key))
            throw DbError(QStringLiteral("locate missed ") + key);
    return watch.nanoseconds();
}

double measureLocateBaseline(const std::vector<QString> &keys)
{
    std::unordered_map<QString, int> map;
    map.reserve(keys.size());
    for (size_t i = 0; i < keys.size(); ++i)
        map.emplace(keys[i], int(i));
    // Building the map is left out, as the dataset's index also exists before its locates are
    // timed.
    const bench::Stopwatch watch;
    size_t found = 0;
    // count() gives 0 or 1 here, so the total equals the number of keys just when each was found.
    // Using the result also keeps the compiler from dropping the lookups.
    for (const QString &key : keys)
        found += map.count(key);
    if (found != keys.size())
        throw DbError(QStringLiteral("map missed keys"));
    return watch.nanoseconds();
}

double measureNestedBaseline(Connection &connection, double &sum)
{
    const bench::Stopwatch watch;
    QSqlQuery q(connection.database());
    q.setForwardOnly(true);
    // The order matches the nested walk, master by master and then by id_d. Floating-point sums
    // depend on the order of the additions, and main compares the two totals exactly.
    bench::exec(q, QStringLiteral("SELECT M.id_m, M.nome, D.valor FROM M JOIN D ON D.id_m = M.id_m "
                                  "ORDER BY M.id_m, D.id_d"));
    while (q.next()) {
        sum += q.value(0).toInt() + q.value(1).toString().size();
        sum += q.value(2).toDouble();
    }
    return watch.nanoseconds();
}

// Opens the masters with their nested details, then reads every detail of
// every master, as the checks before a submission walk the plans.
double measureNested(Connection &connection, double &sum, double &walk)
{
    DataSetProvider masters(connection), details(connection);
    masters.setSql(QStringLiteral("SELECT * FROM M ORDER BY id_m"));
    details.setSql(QStringLiteral("SELECT * FROM D WHERE id_m = :ID_M ORDER BY id_d"));
    ClientDataSet master(QStringLiteral("cdsM")), detail(QStringLiteral("cdsD"));
    master.setProvider(&masters);
    detail.setProvider(&details);
    master.addNestedDetail(detail, QStringLiteral("qryD"));
    const bench::Stopwatch watch;
    master.open();
    // Runs inside the first stopwatch, so the walk is part of the total and the caller gets the
    // opening time as nested - walk.
    const bench::Stopwatch walking;
    Field &id = master.fieldByName(QStringLiteral("id_m"));
    Field &nome = master.fieldByName(QStringLiteral("nome"));
    Field &valor = detail.fieldByName(QStringLiteral("valor"));
    for (master.first(); !master.eof(); master.next()) {
        // The detail is rewound for each master, because moving the master changes which details
        // it shows. The two additions below repeat those of the baseline, in the same order.
        for (detail.first(); !detail.eof(); detail.next()) {
            sum += id.asInteger() + nome.asString().size();
            sum += valor.asFloat();
        }
    }
    walk = walking.nanoseconds();
    return watch.nanoseconds();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Declared before the connection, so that the folder is removed after the connection is gone.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.db"));
    // Creates the file before the connection opens it. SQLite takes a zero-length file as an empty
    // database.
    QFile(path).open(QIODevice::WriteOnly);
    Connection connection(QStringLiteral("bench"));
    connection.setDatabasePath(path);
    try {
        connection.open();
        std::printf("generating %d rows and %d masters with %d details...\n", OpenRows, Masters,
                    Masters * DetailsPerMaster);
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
        bench::Stopwatch watch;
        // Compares with the plain operator of QString, which is case-sensitive, so the cost of
        // ignoring case falls entirely on the dataset's side of sort_ratio.
        std::stable_sort(names.begin(), names.end());
        const double sortBase = watch.nanoseconds();
        // Swapping with an empty vector gives up the capacity, which clear() would keep. The trim
        // then returns freed heap to the system, so that the resident size read next is not
        // inflated by it.
        std::vector<QString>().swap(names);
        malloc_trim(0);

        const double residentBefore = bench::residentMegabytes();
        double open, sort, edit, resident, indexed;
        {
            DataSetProvider provider(connection);
            provider.setSql(QStringLiteral("SELECT id, nome, valor, dt FROM T"));
            ClientDataSet cds(QStringLiteral("cdsOpen"));
            cds.setProvider(&provider);
            // Assigning a new Stopwatch restarts the timing.
            watch = {};
            cds.open();
            open = watch.nanoseconds();
            resident = bench::residentMegabytes();
            watch = {};
            // Adding and activating the index are timed together, so the figure holds whichever of
            // the two calls does the sorting.
            cds.addIndex(QStringLiteral("IdxNome"), QStringLiteral("nome"), IndexOption::CaseInsensitive);
            cds.setIndexName(QStringLiteral("IdxNome"));
            sort = watch.nanoseconds();
            indexed = bench::residentMegabytes();
            // Has to run while IdxNome is active, and after the memory readings so that the edits
            // do not add to them.
            edit = measureEdit(cds);
        }
        malloc_trim(0);

        // The machine's speed drifts over a run: the appends are measured
        // against the mean of the open before them and an open right after.
        double post, openAfter, locate, locateBase;
        {
            // Shuffled, so that each key goes somewhere in the middle of the index.
            std::shuffle(rows.begin(), rows.end(), std::mt19937(7));
            ClientDataSet cds(QStringLiteral("cdsPost"));
            std::vector<QString> keys;
            post = measurePost(cds, rows, keys);
            // Taken directly after the appends, before the locates, to stay close in time to what
            // it is compared with.
            openAfter = measureOpen(connection);
            // A second order, so that the lookups do not follow the order of insertion. Both
            // locate measurements use this same sequence.
            std::shuffle(keys.begin(), keys.end(), std::mt19937(11));
            locate = measureLocate(cds, keys);
            locateBase = measureLocateBaseline(keys);
        }
        std::vector<Row>().swap(rows);
        malloc_trim(0);

        double sumBase = 0, sum = 0, walk = 0;
        const double nestedBase = measureNestedBaseline(connection, sumBase);
        const double nested = measureNested(connection, sum, walk);
        // Exact equality is intended: both sides add the same values in the same order, so any
        // difference means that rows were missed, repeated or misread.
        if (sum != sumBase)
            throw DbError(QStringLiteral("the nested walk read other values than the query"));

        std::printf("open:   baseline %.0f ms, dataset %.0f ms (%d rows)\n", openBase / 1e6, open / 1e6, OpenRows);
        std::printf("apply:  baseline %.0f ms, dataset %.0f ms (%d rows)\n", applyBase / 1e6, apply / 1e6, ApplyRows);
        std::printf("sort:   baseline %.0f ms, dataset %.0f ms\n", sortBase / 1e6, sort / 1e6);
        std::printf("post:   %.0f ms for %d rows one by one (%.2f us each); open again after it %.0f ms\n", post / 1e6,
                    OpenRows, post / 1e3 / OpenRows, openAfter / 1e6);
        std::printf("edit:   %.0f ms for %d rows one by one (%.2f us each)\n", edit / 1e6, OpenRows, edit / 1e3 / OpenRows);
        std::printf("locate: baseline %.0f ms, dataset %.0f ms (%.2f us each)\n", locateBase / 1e6, locate / 1e6,
                    locate / 1e3 / OpenRows);
        std::printf("nested: baseline %.0f ms, dataset %.0f ms (open %.0f ms, walk %.0f ms)\n", nestedBase / 1e6,
                    nested / 1e6, (nested - walk) / 1e6, walk / 1e6);
        std::printf("memory: %.0f MB resident with the 1,000,000 rows open (%.0f MB for the rows), %.0f MB with "
                    "an index active; %.0f MB at the peak of the run\n",
                    resident, resident - residentBefore, indexed, bench::peakResidentMegabytes());
        // The times are all in nanoseconds, so the units cancel. With opens of 800 and 1000 ms and
        // a post of 2700 ms, post_ratio is 2700 / 900 = 3.00; edit_ratio divides by the first open
        // alone.
        std::printf("open_ratio=%.2f apply_ratio=%.2f sort_ratio=%.2f post_ratio=%.2f edit_ratio=%.2f "
                    "locate_ratio=%.2f nested_ratio=%.2f\n",
                    open / openBase, apply / applyBase, sort / sortBase, post / ((open + openAfter) / 2), edit / open,
                    locate / locateBase, nested / nestedBase);
    } catch (const DbError &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    } catch (const DataSetError &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
