#pragma once

#include "ServerAddress.h"

#include <QString>
#include <QStringList>

// What the program's SQL says differently on each engine. The modules write
// their statements once, in the dialect both engines take; the schema is
// written for SQLite (data/schema.sql and the schema upgrade), and the
// server's is translated from it here.
//
// On the server a text column that SQLite declares COLLATE NOCASE is citext,
// which compares by lower(), so the database must be created with a locale
// whose lower() knows accented letters and that orders by character code,
// as SQLite's NOCASE does: LOCALE 'C.UTF-8' (checked when it is filled).
namespace SqlDialect {

// A definition of the program's schema for SQLite — CREATE TABLE,
// CREATE [UNIQUE] INDEX [IF NOT EXISTS], ALTER TABLE ... ADD [COLUMN] —
// as the server takes it:
// - VARCHAR(n) COLLATE NOCASE becomes the domain duno_texto_n over citext,
//   TEXT COLLATE NOCASE becomes citext (neither limits the length, as SQLite
//   does not: the program cuts values to their field's size);
// - DATETIME becomes the domain duno_data_hora over text (the same ISO text);
// - INTEGER PRIMARY KEY AUTOINCREMENT becomes an identity column;
// - INT, INTEGER, SMALLINT, DOUBLE become integer, smallint, double precision.
// Throws DbError naming what it does not know.
QString serverDefinition(const QString &sqliteStatement);

// The domains a server definition stands on, each with the statement that
// creates it ("duno_texto_20" → "CREATE DOMAIN duno_texto_20 AS citext").
struct Domain
{
    QString name;
    QString creation;
};
QList<Domain> domainsOf(const QString &serverStatement);

// The SQLite declared type of a column of the given server type, as the
// dataset layer reads field types and sizes: "duno_texto_6" → "VARCHAR(6)",
// "citext" → "TEXT", "duno_data_hora" → "DATETIME", "smallint" →
// "SMALLINT", "integer" → "INT", "double precision" → "DOUBLE"; empty for
// a type the schema does not use.
QString declaredType(const QString &serverType);

// What a new server database needs before the schema's first table: the
// citext extension, UCASE(x) (upper-casing in the database's locale) and
// datetime(x) (SQLite's normal form of a date's text).
QStringList serverFoundation();

// Whether Qt's driver can prepare the statement: on the server only queries
// and changes of rows can be (Qt prepares with the SQL command PREPARE); the
// others — definitions, savepoints, settings — run as they are.
bool preparable(Engine engine, const QString &sql);

// What orders a table's rows as they were written: SQLite's row number, and
// on the server, which keeps no such order, the table's key, whose values
// grow as rows are written.
QString writtenOrder(Engine engine, const QString &key);

// What an INSERT ends with for the engine to give back the number it gave
// the column: nothing on SQLite, whose driver reads the row's number, and
// " RETURNING column" on the server, where the row comes back as a result.
QString returning(Engine engine, const QString &column);

// The statement that begins a transaction. SQLite's write transaction takes
// the file's write lock at once; the server's writers lock rows, waiting
// at most the connection's lock timeout. A read transaction keeps one view of
// the data for all its statements.
QString beginWrite(Engine engine);
QString beginRead(Engine engine);

}
