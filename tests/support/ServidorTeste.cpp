/*
 * Gives the tests a way into the PostgreSQL server whose address lies in a file under the folder
 * DUNO_TESTE_SERVIDOR names. That address feeds both the Qt connections and the runs of psql. SQL
 * from the tests goes through comConexao, which opens a connection for one call and removes it
 * afterwards. A BancoServidor creates its database through the same path and drops it when
 * destroyed, so the server must be up before the first one is built.
 */
#include "ServidorTeste.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

struct Endereco
{
    QString socket;
    int porta = 0;
};

const Endereco &endereco()
{
    // Read on the first call and kept for the rest of the process. When the lambda throws, the
    // static stays uninitialised and the next call tries again.
    static const Endereco lido = [] {
        QFile arquivo(qEnvironmentVariable("DUNO_TESTE_SERVIDOR") + QStringLiteral("/endereco"));
        if (!arquivo.open(QIODevice::ReadOnly))
            throw std::runtime_error("o servidor de testes não foi iniciado (DUNO_TESTE_SERVIDOR)");
        // The file holds the socket, a space and the port: "/tmp/pg 5433" gives "/tmp/pg" and
        // 5433. A missing or unreadable port becomes 0.
        const QStringList partes = QString::fromUtf8(arquivo.readAll()).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        return Endereco{partes.value(0).trimmed(), partes.value(1).trimmed().toInt()};
    }();
    return lido;
}

// Runs fn with a connection of its own to the database, as the superuser.
template <class Fn>
void comConexao(const QString &banco, Fn fn)
{
    static int contador = 0;
    const QString nome = QStringLiteral("servidor-teste-%1").arg(++contador);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), nome);
        const ServerAddress alvo = ServidorTeste::endereco(banco);
        db.setHostName(alvo.host);
        db.setPort(alvo.port);
        db.setDatabaseName(alvo.database);
        db.setUserName(alvo.user);
        if (!db.open())
            throw std::runtime_error("sem conexão com o servidor de testes: " + db.lastError().text().toStdString());
        fn(db);
    }
    // By now the block has ended and db is gone; Qt warns when a connection is removed while a
    // QSqlDatabase or query still uses it.
    QSqlDatabase::removeDatabase(nome);
}

} // namespace

namespace ServidorTeste {

bool ativo()
{
    return !qEnvironmentVariableIsEmpty("DUNO_TESTE_SERVIDOR");
}

ServerAddress endereco(const QString &banco)
{
    // The leading :: picks the address read from the file; without it the name would mean this
    // function.
    return ServerAddress{::endereco().socket, ::endereco().porta, banco, QStringLiteral("duno_teste")};
}

void executar(const QString &sql)
{
    comConexao(QStringLiteral("postgres"), [&](QSqlDatabase &db) {
        QSqlQuery q(db);
        // Throws instead of marking the test, so a BancoServidor whose database could not be
        // created is never constructed.
        if (!q.exec(sql))
            throw std::runtime_error(sql.toStdString() + ": " + q.lastError().text().toStdString());
    });
}

QStringList consultar(const QString &banco, const QString &sql)
{
    QStringList linhas;
    comConexao(banco, [&](QSqlDatabase &db) {
        QSqlQuery q(db);
        // A failed statement marks the test but does not stop it: next() then gives false and the
        // caller gets an empty list.
        EXPECT_TRUE(q.exec(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
        while (q.next()) {
            QStringList valores;
            // A null column becomes empty text, so the row (1, NULL, 'a') reads "1||a", the same
            // as with an empty string in the middle.
            for (int i = 0; i < q.record().count(); ++i)
                valores << (q.isNull(i) ? QString() : q.value(i).toString());
            linhas << valores.join(QLatin1Char('|'));
        }
    });
    return linhas;
}

void executarEm(const QString &banco, const QStringList &comandos)
{
    comConexao(banco, [&](QSqlDatabase &db) {
        for (const QString &sql : comandos) {
            // All statements share one session, so a SET or an open transaction carries over to
            // the next; one that fails does not stop those after it.
            QSqlQuery q(db);
            EXPECT_TRUE(q.exec(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
        }
    });
}

QString conexaoCli(const QString &banco)
{
    return QStringLiteral("host=%1 port=%2 dbname=%3 user=duno_teste").arg(::endereco().socket).arg(::endereco().porta).arg(banco);
}

QStringList travas(const QString &banco)
{
    // A lock reads like "4711 relation AccessShareLock" and a waiting transaction like "4711 idle
    // in transaction". An empty list means that neither was found.
    return consultar(banco, QStringLiteral(
        "SELECT a.pid || ' ' || l.locktype || ' ' || l.mode FROM pg_locks l JOIN pg_stat_activity a ON a.pid = l.pid "
        "WHERE a.datname = current_database() AND a.pid <> pg_backend_pid() AND l.locktype <> 'advisory' "
        "UNION ALL SELECT pid || ' ' || state FROM pg_stat_activity WHERE datname = current_database() "
        "AND pid <> pg_backend_pid() AND state LIKE 'idle in transaction%' ORDER BY 1"));
}

bool executarScript(const QString &script, const QString &banco, const QString &usuario,
                    const QStringList &variaveis, QString *saida)
{
    QStringList argumentos{QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-h"), ::endereco().socket,
                           QStringLiteral("-p"), QString::number(::endereco().porta), QStringLiteral("-U"), usuario,
                           QStringLiteral("-d"), banco, QStringLiteral("-f"), script};
    for (const QString &variavel : variaveis)
        argumentos << QStringLiteral("-v") << variavel;
    QProcess psql;
    psql.setProcessChannelMode(QProcess::MergedChannels);
    psql.start(QStringLiteral("psql"), argumentos);
    const bool terminou = psql.waitForFinished(60000);
    if (saida)
        *saida = QString::fromUtf8(psql.readAll());
    // A psql that could not start or is still running after 60 seconds counts as a failure, like a
    // crash or an exit code other than 0.
    return terminou && psql.exitStatus() == QProcess::NormalExit && psql.exitCode() == 0;
}

}

BancoServidor::BancoServidor(Conteudo conteudo)
{
    static int contador = 0;
    // The process id keeps suites running at the same time apart and the counter the databases of
    // one suite: duno_t4711_1, then duno_t4711_2.
    m_nome = QStringLiteral("duno_t%1_%2").arg(QCoreApplication::applicationPid()).arg(++contador);
    // PostgreSQL refuses to copy a template that has other sessions, so nothing may stay connected
    // to the model. The empty database comes from template0, which accepts an encoding and locale
    // of its own.
    ServidorTeste::executar(conteudo == Conteudo::Modelo
                                ? QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(m_nome, ServidorTeste::Modelo)
                                : QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8' "
                                                 "LOCALE 'C.UTF-8'")
                                      .arg(m_nome));
}

BancoServidor::~BancoServidor()
{
    try {
        // FORCE ends sessions a test left connected, which would otherwise block the drop.
        ServidorTeste::executar(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_nome));
    } catch (const std::exception &) {
        // A database left behind goes with the test server's folder.
    }
}
