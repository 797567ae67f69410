#pragma once

#include "db/ServerAddress.h"

#include <QString>
#include <QStringList>

class Connection;

// The tests' PostgreSQL server (servidor-postgresql.sh, started by CTest
// before the suites that run on it). A suite runs on it when CTest sets
// DUNO_TESTE_SERVIDOR, the folder where the script wrote the server's
// address; without it the suite runs on SQLite files.
namespace ServidorTeste {

// Whether this run of the suite is on the server.
bool ativo();

// A database on it, as its superuser duno_teste (let in without a password).
ServerAddress endereco(const QString &banco);

// Runs a statement on the server's maintenance database, as its superuser.
void executar(const QString &sql);

// Each row of a SELECT on the database, its columns joined by "|".
QStringList consultar(const QString &banco, const QString &sql);
// Runs statements on the database, as its superuser.
void executarEm(const QString &banco, const QStringList &comandos);
// The connection text of duno-cli's --servidor for the database.
QString conexaoCli(const QString &banco);
// What the sessions on the database other than the caller's hold: each
// lock other than the program's advisory ones and each open transaction.
QStringList travas(const QString &banco);

// Runs a file of statements with psql on the database as the user, with
// psql's variables ("nome=valor"); false, with psql's words in saida, when
// it fails.
bool executarScript(const QString &script, const QString &banco, const QString &usuario,
                    const QStringList &variaveis, QString *saida = nullptr);

// The model every test database is copied from: the delivered database,
// copied to the server when the server was started.
inline const QString Modelo = QStringLiteral("duno_modelo");

}

// A database of the test's own on the server, dropped when it goes: a copy of
// the model, or empty (created as the installation documents say).
class BancoServidor
{
public:
    enum class Conteudo { Modelo, Vazio };
    explicit BancoServidor(Conteudo conteudo = Conteudo::Modelo);
    ~BancoServidor();
    BancoServidor(const BancoServidor &) = delete;
    BancoServidor &operator=(const BancoServidor &) = delete;

    const QString &nome() const { return m_nome; }
    ServerAddress endereco() const { return ServidorTeste::endereco(m_nome); }

private:
    QString m_nome;
};
