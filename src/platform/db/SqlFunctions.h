#pragma once

#include <QSqlDatabase>

// Registers the functions the system's statements use on an open SQLite
// connection: UCASE(x), Portuguese upper-casing.
void registerSqlFunctions(QSqlDatabase &db);
