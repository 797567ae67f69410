#pragma once

#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <vector>

class Connection;
class QRandomGenerator;
class QSqlQuery;

// Helpers of the benchmarks: generated data, statements that must succeed,
// a stopwatch and the process's memory.
namespace bench {

void exec(QSqlQuery &query, const QString &sql);
void exec(Connection &connection, const QStringList &statements);

// A name of two to five syllables, some accented, mixed case.
QString randomName(QRandomGenerator &random);

// Resident and peak resident memory of the process, in megabytes.
double residentMegabytes();
double peakResidentMegabytes();

class Stopwatch
{
public:
    Stopwatch() { m_timer.start(); }
    double nanoseconds() const { return double(m_timer.nsecsElapsed()); }

private:
    QElapsedTimer m_timer;
};

}
