/*
 * Turns libpq connection text into an address and supplies the names under which messages and
 * connections show it. libpq does the parsing; the code keeps four keywords, refuses the rest and
 * fills the caller's address only on success. Where a field is empty, the display and user names
 * fall back on environment variables.
 */
#include "ServerAddress.h"

#include <libpq-fe.h>
#include <pwd.h>
#include <unistd.h>

QString ServerAddress::displayName() const
{
    QString where = host.isEmpty() ? qEnvironmentVariable("PGHOST") : host;
    if (where.isEmpty())
        where = QStringLiteral("localhost");
    // An unset PGPORT reads as 0, so with no port given anywhere the name carries none: "duno em
    // localhost".
    const int shownPort = port > 0 ? port : qEnvironmentVariableIntValue("PGPORT");
    if (shownPort > 0)
        where += QLatin1Char(':') + QString::number(shownPort);
    return QStringLiteral("%1 em %2").arg(database, where);
}

QString ServerAddress::effectiveUser() const
{
    if (!user.isEmpty())
        return user;
    if (const QString fromEnvironment = qEnvironmentVariable("PGUSER"); !fromEnvironment.isEmpty())
        return fromEnvironment;
    if (const passwd *entry = getpwuid(geteuid()))
        return QString::fromLocal8Bit(entry->pw_name);
    return {};
}

bool ServerAddress::parse(const QString &text, ServerAddress *address, QString *error)
{
    char *message = nullptr;
    PQconninfoOption *options = PQconninfoParse(text.toUtf8().constData(), &message);
    if (!options) {
        *error = QStringLiteral("o endereço do servidor \"%1\" não pôde ser lido: %2")
                     .arg(text, message ? QString::fromUtf8(message).trimmed() : QStringLiteral("falta memória"));
        PQfreemem(message);
        return false;
    }
    // Filled apart from the caller's address, which stays untouched when a keyword is refused.
    ServerAddress parsed;
    QString refused;
    for (PQconninfoOption *option = options; option->keyword; ++option) {
        // libpq lists every keyword it knows, with a null value for those absent from the text:
        // "host=servidor dbname=duno" leaves port at 0 and user empty.
        if (!option->val)
            continue;
        const QByteArray keyword(option->keyword);
        const QString value = QString::fromUtf8(option->val);
        if (keyword == "host")
            parsed.host = value;
        else if (keyword == "port")
            parsed.port = value.toInt();
        else if (keyword == "dbname")
            parsed.database = value;
        else if (keyword == "user")
            parsed.user = value;
        else if (refused.isEmpty())
            refused = QString::fromUtf8(keyword);
    }
    PQconninfoFree(options);
    if (refused == QLatin1String("password")) {
        *error = QStringLiteral("o endereço do servidor não pode trazer a senha; guarde-a no arquivo ~/.pgpass ou na "
                                "variável PGPASSWORD");
        return false;
    }
    if (!refused.isEmpty()) {
        *error = QStringLiteral("o endereço do servidor só pode ter host, port, dbname e user, e tem %1").arg(refused);
        return false;
    }
    *address = parsed;
    return true;
}
