#pragma once

#include "BancoTeste.h"
#include "Recusa.h"
#include "TempDir.h"
#include "TestPresenter.h"
#include "UDmConexao.h"
#include "db/ServerSchema.h"

#include <QFile>
#include <QSqlRecord>
#include <gtest/gtest.h>
#include <memory>

// A test with the program's connection module on a database of its own in a
// temporary folder, with helpers to run statements and count rows.
class ConexaoFixture : public ::testing::Test
{
protected:
    void exec(const QString &sql)
    {
        conexao->qryGeneric.close();
        conexao->qryGeneric.clearParams();
        conexao->qryGeneric.setSql(sql);
        conexao->qryGeneric.execSQL();
    }

    // A definition of the schema, as the schema upgrade runs one: on the
    // server translated (ServerSchema).
    void definir(const QString &sql)
    {
        if (conexao->ADOConnection.engine() == Engine::PostgreSQL)
            ServerSchema::apply(conexao->ADOConnection, sql);
        else
            exec(sql);
    }

    // The column N of the first row of a SELECT.
    int contar(const QString &sql)
    {
        conexao->AbrirConsulta(sql);
        return conexao->qryGeneric.asInteger(QStringLiteral("N"));
    }

    // The first column of every row of a SELECT, as text.
    QStringList valores(const QString &sql)
    {
        conexao->AbrirConsulta(sql);
        QStringList todos;
        for (SqlQuery &q = conexao->qryGeneric; !q.eof(); q.next())
            todos << q.value(q.record().fieldName(0)).toString();
        return todos;
    }

    // The first column of every row of a SELECT, joined.
    QString juntar(const QString &sql, const QString &separador = QStringLiteral(","))
    {
        return valores(sql).join(separador);
    }

    // Makes the database refuse a change (see Recusa).
    void recusar(const Recusa &recusa)
    {
        for (const QString &sql : ComandosRecusa(conexao->ADOConnection.engine(), recusa))
            exec(sql);
    }

    TempDir dir;
    // The database, when the test has one: it outlives the connection to it.
    std::unique_ptr<BancoTeste> banco;
    std::unique_ptr<TDmConexao> conexao;
};

// A copy of the delivered database (a file, or a database on the tests'
// server), connected as the program's connection (DmConexao) for the length
// of the test.
class BancoEntregueFixture : public ConexaoFixture
{
protected:
    void SetUp() override
    {
        TestPresenter::global().reset();
        banco = std::make_unique<BancoTeste>(dir);
        conexao = std::make_unique<TDmConexao>(dir.path());
        if (banco->servidor())
            conexao->DefinirServidor(banco->endereco());
        conexao->Conectar();
        ASSERT_TRUE(conexao->ADOConnection.isOpen());
        DmConexao = conexao.get();
        TestPresenter::global().reset();
    }

    void TearDown() override { DmConexao = nullptr; }
};
