#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringView>

struct sqlite3;

// The PRAGMA user_version from which a file's indexes on NOCASE text are
// known to be ordered by the comparison registerSqlFunctions installs.
constexpr int TextOrderVersion = 1;

// Registers the functions the system's statements use on an open SQLite
// connection: UCASE(x), Portuguese upper-casing.
void registerSqlFunctions(QSqlDatabase &db);
// The same on a handle the program opened on a file of its own.
void registerSqlFunctions(sqlite3 *native);

// The text as the NOCASE those connections compare with sees it: two texts
// are equal under NOCASE exactly when their keys are equal. A hash of keys
// answers "column = value" on a NOCASE column the way the engine does, for
// lists read once rather than searched row by row.
QString nocaseKey(QStringView text);
