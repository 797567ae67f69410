#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <gtest/gtest.h>

// Each row of the SELECT on the database file as its columns joined by "|",
// read on a connection of the test's own, beside whatever the program holds.
inline QStringList ConsultarBanco(const QString &banco, const QString &sql)
{
    const QString nome = QStringLiteral("consulta-teste");
    QStringList linhas;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), nome);
        db.setDatabaseName(banco);
        EXPECT_TRUE(db.open());
        QSqlQuery q(db);
        EXPECT_TRUE(q.exec(sql)) << sql.toStdString();
        while (q.next()) {
            QStringList valores;
            for (int i = 0; i < q.record().count(); ++i)
                valores << q.value(i).toString();
            linhas << valores.join(QLatin1Char('|'));
        }
    }
    QSqlDatabase::removeDatabase(nome);
    return linhas;
}
