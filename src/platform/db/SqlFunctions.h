#pragma once

#include <QSqlDatabase>

// The PRAGMA user_version from which a file's indexes on NOCASE text are
// known to be ordered by the comparison registerSqlFunctions installs.
constexpr int TextOrderVersion = 1;

// Registers the functions the system's statements use on an open SQLite
// connection: UCASE(x), Portuguese upper-casing.
void registerSqlFunctions(QSqlDatabase &db);
