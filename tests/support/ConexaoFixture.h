#pragma once

#include "TempDir.h"
#include "TestPresenter.h"
#include "UDmConexao.h"

#include <QFile>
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

    // The column N of the first row of a SELECT.
    int contar(const QString &sql)
    {
        conexao->AbrirConsulta(sql);
        return conexao->qryGeneric.asInteger(QStringLiteral("N"));
    }

    TempDir dir;
    std::unique_ptr<TDmConexao> conexao;
};

// A copy of the delivered database, connected as the program's connection
// (DmConexao) for the length of the test.
class BancoEntregueFixture : public ConexaoFixture
{
protected:
    void SetUp() override
    {
        TestPresenter::global().reset();
        ASSERT_TRUE(QFile::copy(deliveredDatabasePath(), dir.file(QStringLiteral("duno.mdb"))));
        conexao = std::make_unique<TDmConexao>(dir.path());
        conexao->Conectar();
        ASSERT_TRUE(conexao->ADOConnection.isOpen());
        DmConexao = conexao.get();
        TestPresenter::global().reset();
    }

    void TearDown() override { DmConexao = nullptr; }
};
