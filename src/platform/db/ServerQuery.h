#pragma once

#include <QString>
#include <QVariantList>

class QSqlQuery;

// A statement on a server through Qt's driver, its values bound by position:
// prepared when it takes values (the driver prepares only queries and
// changes of rows, which are the statements that take them), run as it is
// when it takes none. False, with the query's error, when the server refused
// it.
bool runOnServer(QSqlQuery &query, const QString &sql, const QVariantList &values = {});
