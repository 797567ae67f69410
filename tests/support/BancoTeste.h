#pragma once

#include "ServidorTeste.h"
#include "TempDir.h"

#include <QString>
#include <QStringList>
#include <memory>

class Connection;

// A copy of the delivered database for one test: the file duno.mdb in the
// test's folder, or, when the suite runs on the tests' server, a database of
// its own there (ServidorTeste).
class BancoTeste
{
public:
    explicit BancoTeste(const TempDir &dir);

    bool servidor() const { return m_servidor != nullptr; }
    // The file; on the server, where it would be.
    const QString &arquivo() const { return m_arquivo; }
    ServerAddress endereco() const;
    // How messages name it.
    QString descricao() const;
    // Points a connection at it.
    void configurar(Connection &conexao) const;
    // Each row of a SELECT, its columns joined by "|", read on a connection of
    // the test's own, beside whatever the program holds.
    QStringList consultar(const QString &sql) const;
    // Runs statements on it beside whatever the program holds.
    void executar(const QStringList &comandos) const;
    // duno-cli's option naming it: --banco or --servidor.
    QStringList opcaoCli() const;
    // The group [Servidor] of an instalacao.ini for it; nothing for a file.
    QString configuracao() const;

private:
    QString m_arquivo;
    std::unique_ptr<BancoServidor> m_servidor;
};
