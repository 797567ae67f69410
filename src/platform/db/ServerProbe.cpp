/*
 * Finds out why a connection failed by trying again in steps, each ruling out a cause. A ping
 * tells whether a server answers and accepts connections; then a real login with the same details
 * shows whether a password is missing; last, a login to the "postgres" database separates a
 * database problem from a refused user. The first step that settles the matter gives the error,
 * which joins a sentence for the user with the driver's text.
 */
#include "ServerProbe.h"

#include "text/FailureText.h"

#include <QByteArray>
#include <libpq-fe.h>
#include <memory>
#include <vector>

namespace {

// libpq's keywords and values for a connection to the database.
class Parameters
{
public:
    Parameters(const ServerAddress &address, const QString &password, const QString &database)
    {
        m_storage.reserve(8);
        add("host", address.host);
        if (address.port > 0)
            add("port", QString::number(address.port));
        add("dbname", database);
        add("user", address.effectiveUser());
        add("password", password);
        add("connect_timeout", QStringLiteral("10"));
        add("application_name", QStringLiteral("duno"));
        // libpq takes the two arrays in parallel and stops at the first null keyword.
        m_keywords.push_back(nullptr);
        m_values.push_back(nullptr);
    }
    const char *const *keywords() const { return m_keywords.data(); }
    const char *const *values() const { return m_values.data(); }

private:
    void add(const char *keyword, const QString &value)
    {
        // An empty value is left out, so libpq looks for it by itself: a host in PGHOST, a
        // password in PGPASSWORD or ~/.pgpass.
        if (value.isEmpty())
            return;
        m_storage.push_back(value.toUtf8());
        m_keywords.push_back(keyword);
        m_values.push_back(m_storage.back().constData());
    }

    // Owns the bytes that m_values points to, so the object must live until the libpq call
    // returns.
    std::vector<QByteArray> m_storage;
    std::vector<const char *> m_keywords;
    std::vector<const char *> m_values;
};

struct Closer
{
    // PQfinish is also due for a connection that failed, since libpq still allocates an object for
    // it.
    void operator()(PGconn *c) const { PQfinish(c); }
};
using Session = std::unique_ptr<PGconn, Closer>;

Session connect(const ServerAddress &address, const QString &password, const QString &database)
{
    const Parameters parameters(address, password, database);
    // The final 0 turns off the expansion of dbname, so a database name holding "=" is taken as a
    // name and not as connection text.
    return Session(PQconnectdbParams(parameters.keywords(), parameters.values(), 0));
}

} // namespace

namespace ServerProbe {

ServerLoginError diagnose(const ServerAddress &address, const QString &password, const QString &detail)
{
    using Reason = ServerLoginError::Reason;
    const QString server = address.displayName();
    const QString user = address.effectiveUser();
    // libpq's words run over several indented lines.
    const auto failure = [&](const QString &cause, Reason reason) {
        // simplified() folds the line breaks and indents of the driver's text into single spaces.
        return ServerLoginError(
            FailureText::withDetail(QStringLiteral("Não foi possível conectar ao banco de dados %1: %2").arg(server, cause),
                                    detail.simplified()),
            reason);
    };

    const Parameters parameters(address, password, address.database);
    // The ping needs no valid user, password or database, so its answer speaks of the server
    // alone.
    switch (PQpingParams(parameters.keywords(), parameters.values(), 0)) {
    case PQPING_NO_RESPONSE:
        return failure(QStringLiteral("o servidor não responde. Verifique se o endereço e a porta do servidor no "
                                      "arquivo instalacao.ini estão certos, se o servidor está ligado e se a rede "
                                      "permite a conexão."),
                       Reason::Unreachable);
    case PQPING_REJECT:
        return failure(QStringLiteral("o servidor não está aceitando conexões agora (está sendo iniciado ou "
                                      "desligado). Tente novamente em alguns instantes."),
                       Reason::NotAccepting);
    case PQPING_NO_ATTEMPT:
        return failure(QStringLiteral("os dados do servidor no arquivo instalacao.ini não formam um endereço válido."),
                       Reason::Other);
    // The server accepts connections, so the cause lies in the login or the database, which the
    // next tries tell apart.
    case PQPING_OK:
        break;
    }

    const Session attempt = connect(address, password, address.database);
    // The failure was passing, or was mended between the two tries; the caller still gets an
    // error, since this session is closed on return.
    if (PQstatus(attempt.get()) == CONNECTION_OK)
        return failure(QStringLiteral("a conexão falhou e, tentada de novo, foi aceita. Tente novamente."), Reason::Other);
    // True only when the server asked for a password and libpq had none from any source. It is
    // asked before the maintenance login, which would usually fail for the same lack and look like
    // a refused user.
    if (PQconnectionNeedsPassword(attempt.get()))
        return failure(QStringLiteral("o servidor pede a senha do usuário '%1'. Informe-a ao entrar no DUNO, ou "
                                      "guarde-a no arquivo ~/.pgpass ou na variável PGPASSWORD.")
                           .arg(user),
                       Reason::PasswordNeeded);

    // The login gets into the server but not into this database: the
    // database is missing (or this user may not enter it).
    const Session maintenance = connect(address, password, QStringLiteral("postgres"));
    // If "duno" refuses the login and "postgres" takes it, the user and password are good and the
    // fault is with "duno".
    if (PQstatus(maintenance.get()) == CONNECTION_OK)
        return failure(QStringLiteral("o banco de dados '%1' não existe nesse servidor, ou o usuário '%2' não tem "
                                      "permissão para usá-lo. Verifique o nome do banco no arquivo instalacao.ini, ou "
                                      "peça ao responsável pelo servidor que o crie ou libere o acesso, como diz a "
                                      "documentação de instalação.")
                           .arg(address.database, user),
                       Reason::DatabaseMissing);
    // Neither database let the user in. The words about the password are added only when the
    // failed try really used one, which may have come from ~/.pgpass and not from the user.
    return failure(QStringLiteral("o servidor recusou a entrada do usuário '%1'%2. Verifique o nome do usuário e a "
                                  "senha, ou peça ao responsável pelo servidor que libere o acesso.")
                       .arg(user, PQconnectionUsedPassword(attempt.get()) ? QStringLiteral(" com a senha informada")
                                                                           : QString()),
                   Reason::Authentication);
}

}
