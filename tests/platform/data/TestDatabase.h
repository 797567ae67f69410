#pragma once

#include "TempDir.h"
#include "data/ClientDataSet.h"
#include "data/DataSetProvider.h"
#include "db/Connection.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <gtest/gtest.h>

// The rows of a SELECT on the connection, each as its values joined with
// "|", null shown as "null".
inline QStringList selectRows(Connection &connection, const QString &sql)
{
    QSqlQuery q(connection.database());
    if (!q.exec(sql))
        ADD_FAILURE() << sql.toStdString() << ": " << q.lastError().text().toStdString();
    QStringList out;
    while (q.next()) {
        QStringList values;
        for (int i = 0; i < q.record().count(); ++i)
            values << (q.value(i).isNull() ? QStringLiteral("null") : q.value(i).toString());
        out << values.join(QLatin1Char('|'));
    }
    return out;
}

// A fresh SQLite file in a temporary folder with the statements given,
// opened on a connection of its own.
class TestDatabase
{
public:
    explicit TestDatabase(const QStringList &statements, const QString &connectionName = QStringLiteral("data_test"))
        : m_connection(connectionName)
    {
        const QString path = m_dir.write(QStringLiteral("test.db"), QByteArray());
        m_connection.setDatabasePath(path);
        m_connection.open();
        for (const QString &sql : statements)
            exec(sql);
    }

    Connection &connection() { return m_connection; }
    QString path() const { return m_connection.databasePath(); }

    void exec(const QString &sql)
    {
        QSqlQuery q(m_connection.database());
        if (!q.exec(sql))
            ADD_FAILURE() << sql.toStdString() << ": " << q.lastError().text().toStdString();
    }

    // The rows of a SELECT, each as its values joined with "|".
    QStringList rows(const QString &sql) { return selectRows(m_connection, sql); }

private:
    TempDir m_dir;
    Connection m_connection;
};
