#pragma once

#include <QString>
#include <QStringList>

class Connection;

// The schema of a server database, made from the program's SQLite schema.
// The server keeps the SQLite statements its tables were made from, in the
// order they ran, in its table duno_esquema, so that a snapshot of the
// server (a backup, copiar-do-servidor) is a file laid out exactly as the
// program's own; SqlDialect translates each for the server.
namespace ServerSchema {

// Prepares an empty server database: the citext extension, UCASE and the
// table of statements. Throws DbError, saying what the database lacks when it
// was not created with the locale the program's text comparison needs.
void create(Connection &server);

// Runs a definition of the program's SQLite schema on the server, translated,
// with the domains it needs, and keeps it. Throws DbError; a role that may
// not change the schema gets a sentence saying so.
void apply(Connection &server, const QString &sqliteStatement);

// The kept statements, in the order they ran.
QStringList statements(Connection &server);

}
