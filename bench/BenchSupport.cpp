/*
 * Runs SQL that throws DbError on failure, builds random names, and reads the process's memory
 * from Linux's /proc, where a file that cannot be opened yields 0.
 */
#include "BenchSupport.h"

#include "db/Connection.h"
#include "db/DbError.h"

#include <QFile>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <unistd.h>

namespace bench {

void exec(QSqlQuery &query, const QString &sql)
{
    if (!query.exec(sql))
        throw DbError(query.lastError().text());
}

void exec(Connection &connection, const QStringList &statements)
{
    QSqlQuery query(connection.database());
    for (const QString &sql : statements)
        exec(query, sql);
}

QString randomName(QRandomGenerator &random)
{
    // The bound of 12 below must match the length of this list.
    static const char *syllables[] = {"ma", "Ri", "jo", "SA", "nu", "Ta", "pe", "LO", "ca", "Vi", "ão", "ça"};
    QString name;
    const int n = 2 + int(random.bounded(4));
    for (int i = 0; i < n; ++i)
        name += QString::fromUtf8(syllables[random.bounded(12)]);
    return name;
}

double residentMegabytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> parts = statm.readAll().split(' ');
    // The second field of statm counts resident pages: 25,600 pages of 4,096 bytes give 100.
    return parts.size() > 1 ? parts.at(1).toDouble() * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0) : 0;
}

double peakResidentMegabytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    // The kernel gives this high-water mark in kB, so 102400 becomes 100; it covers the whole run
    // so far.
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

}
