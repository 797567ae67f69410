#include "SqlFunctions.h"

#include "DbError.h"

#include <QSqlDriver>
#include <QString>
#include <QVariant>
#include <sqlite3.h>

namespace {

void ucase(sqlite3_context *context, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(argv[0]));
    const QByteArray upper = QString::fromUtf8(text, sqlite3_value_bytes(argv[0])).toUpper().toUtf8();
    sqlite3_result_text(context, upper.constData(), static_cast<int>(upper.size()), SQLITE_TRANSIENT);
}

} // namespace

void registerSqlFunctions(QSqlDatabase &db)
{
    const QVariant handle = db.driver()->handle();
    auto *native = handle.isValid() ? *static_cast<sqlite3 *const *>(handle.data()) : nullptr;
    if (!native)
        throw DbError(QStringLiteral("Conexão sem acesso ao motor SQLite."));
    const int rc = sqlite3_create_function_v2(native, "UCASE", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC,
                                              nullptr, &ucase, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        throw DbError(QString::fromUtf8(sqlite3_errmsg(native)));
}
