/*
 * Gives each test its own copy of the delivered database in a temporary folder and publishes the
 * connection to it through the global DmConexao, which is cleared again at the end.
 */
#pragma once

#include "TempDir.h"
#include "TestPresenter.h"
#include "UDmConexao.h"

#include <QApplication>
#include <QFile>
#include <QPointer>
#include <gtest/gtest.h>
#include <memory>

// A copy of the delivered database, connected as the program's connection,
// for windows that read it through DmConexao.
class ListaFixture : public ::testing::Test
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
        // Drops whatever connecting reported, so tests count their own messages.
        TestPresenter::global().reset();
    }

    void TearDown() override
    {
        QApplication::closeAllWindows();
        // Lets the windows finish closing while DmConexao still points to a live connection.
        QApplication::processEvents();
        DmConexao = nullptr;
    }

    void exec(const QString &sql)
    {
        conexao->qryGeneric.close();
        conexao->qryGeneric.clearParams();
        conexao->qryGeneric.setSql(sql);
        conexao->qryGeneric.execSQL();
    }

    // The query must name its result N.
    int contar(const QString &sql)
    {
        conexao->AbrirConsulta(sql);
        return conexao->qryGeneric.value(QStringLiteral("N")).toInt();
    }

    // Declared before the connection, so the database is released before its folder goes.
    TempDir dir;
    std::unique_ptr<TDmConexao> conexao;
};
