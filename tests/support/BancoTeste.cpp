/*
 * Gives a test its own database and hides whether that is a file or a database on the tests'
 * server. The constructor chooses once, and from then on a null m_servidor means the file; the
 * other methods branch on it.
 */
#include "BancoTeste.h"

#include "ConsultaBanco.h"
#include "db/Connection.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <gtest/gtest.h>
#include <stdexcept>

// m_arquivo is set in both cases, but the file exists only when no server is in use.
BancoTeste::BancoTeste(const TempDir &dir) : m_arquivo(dir.file(QStringLiteral("duno.mdb")))
{
    if (ServidorTeste::ativo()) {
        m_servidor = std::make_unique<BancoServidor>();
        return;
    }
    // QFile::copy does not overwrite, so a second BancoTeste in the same folder throws here.
    if (!QFile::copy(deliveredDatabasePath(), m_arquivo))
        throw std::runtime_error("cannot copy the delivered database");
}

ServerAddress BancoTeste::endereco() const
{
    return m_servidor ? m_servidor->endereco() : ServerAddress();
}

QString BancoTeste::descricao() const
{
    return m_servidor ? m_servidor->endereco().displayName() : m_arquivo;
}

void BancoTeste::configurar(Connection &conexao) const
{
    if (m_servidor)
        conexao.setServer(m_servidor->endereco());
    else
        conexao.setDatabasePath(m_arquivo);
}

QStringList BancoTeste::consultar(const QString &sql) const
{
    return m_servidor ? ServidorTeste::consultar(m_servidor->nome(), sql) : ConsultarBanco(m_arquivo, sql);
}

void BancoTeste::executar(const QStringList &comandos) const
{
    if (m_servidor) {
        ServidorTeste::executarEm(m_servidor->nome(), comandos);
        return;
    }
    const QString nome = QStringLiteral("banco-teste-executar");
    {
        // db and q must be gone before removeDatabase, hence the inner block.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), nome);
        db.setDatabaseName(m_arquivo);
        EXPECT_TRUE(db.open());
        for (const QString &sql : comandos) {
            QSqlQuery q(db);
            // A failing statement is reported and the rest still run.
            EXPECT_TRUE(q.exec(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
        }
    }
    QSqlDatabase::removeDatabase(nome);
}

QStringList BancoTeste::opcaoCli() const
{
    return m_servidor ? QStringList{QStringLiteral("--servidor"), ServidorTeste::conexaoCli(m_servidor->nome())}
                      : QStringList{QStringLiteral("--banco"), m_arquivo};
}

QString BancoTeste::configuracao() const
{
    if (!m_servidor)
        return {};
    const ServerAddress endereco = m_servidor->endereco();
    return QStringLiteral("[Servidor]\nMotor=postgresql\nServidor=%1\nPorta=%2\nBanco=%3\n")
        .arg(endereco.host)
        .arg(endereco.port)
        .arg(endereco.database);
}
