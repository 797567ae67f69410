#pragma once

#include <QString>

// Where the program's database lives: a SQLite file, on the desktop or in a
// shared folder, or a PostgreSQL server that an office's desktops share.
enum class Engine { SQLite, PostgreSQL };

// A database on a PostgreSQL server. An empty host, port or user is left to
// libpq, which takes PGHOST, PGPORT and PGUSER, else the local socket, 5432
// and the login name; the password is never part of it.
struct ServerAddress
{
    QString host; // a name, an address, or the folder of a local socket
    int port = 0;
    QString database;
    QString user;

    // How messages name it: "duno em servidor:5432", the socket's folder
    // for a local one.
    QString displayName() const;
    // The user name the connection goes as: the given one, else PGUSER,
    // else the login name.
    QString effectiveUser() const;

    // From libpq's connection text ("host=servidor dbname=duno" or
    // "postgresql://servidor/duno"): host, port, dbname and user. A password
    // there is refused, as anything else is: it would stand in the command
    // line and the shell's history. Gives false with the reason in error.
    static bool parse(const QString &text, ServerAddress *address, QString *error);
};
