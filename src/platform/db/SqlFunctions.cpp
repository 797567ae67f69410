#include "SqlFunctions.h"

#include "Connection.h"
#include "DbError.h"

#include <QChar>
#include <QString>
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

// The next character of UTF-8 text, case-folded. A byte that does not start
// a well-formed sequence stands for itself, set apart from every character
// (as a lone low surrogate), so any text still has an order.
char32_t nextFolded(const unsigned char *&p, const unsigned char *end)
{
    const unsigned char lead = *p++;
    if (lead < 0x80)
        return lead >= 'A' && lead <= 'Z' ? char32_t(lead + ('a' - 'A')) : char32_t(lead);
    const char32_t stray = 0xDC00 + lead;
    const int extra = lead >= 0xF5 ? 0 : lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC2 ? 1 : 0;
    if (extra == 0 || end - p < extra)
        return stray;
    char32_t code = lead & (0x3F >> extra);
    for (int i = 0; i < extra; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return stray;
        code = (code << 6) | (p[i] & 0x3F);
    }
    p += extra;
    return QChar::toCaseFolded(code);
}

// NOCASE for every letter: texts are compared character by character after
// simple Unicode case folding, a text that is a prefix of another first. On
// ASCII text this is exactly the engine's own NOCASE, which folds only A-Z.
int foldedCompare(void *, int length1, const void *text1, int length2, const void *text2)
{
    auto *p1 = static_cast<const unsigned char *>(text1);
    auto *p2 = static_cast<const unsigned char *>(text2);
    const unsigned char *end1 = p1 + length1;
    const unsigned char *end2 = p2 + length2;
    while (p1 < end1 && p2 < end2) {
        const char32_t c1 = nextFolded(p1, end1);
        const char32_t c2 = nextFolded(p2, end2);
        if (c1 != c2)
            return c1 < c2 ? -1 : 1;
    }
    if (p1 < end1)
        return 1;
    return p2 < end2 ? -1 : 0;
}

void check(sqlite3 *native, int rc)
{
    if (rc != SQLITE_OK)
        throw DbError(QString::fromUtf8(sqlite3_errmsg(native)));
}

} // namespace

void registerSqlFunctions(QSqlDatabase &db)
{
    sqlite3 *native = nativeHandle(db);
    if (!native)
        throw DbError(QStringLiteral("Conexão sem acesso ao motor SQLite."));
    registerSqlFunctions(native);
}

void registerSqlFunctions(sqlite3 *native)
{
    check(native, sqlite3_create_function_v2(native, "UCASE", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, &ucase,
                                             nullptr, nullptr, nullptr));
    // Replaces the built-in NOCASE on this connection, so the schema keeps
    // declaring COLLATE NOCASE and standard tools still open the file.
    check(native, sqlite3_create_collation_v2(native, "NOCASE", SQLITE_UTF8, nullptr, &foldedCompare, nullptr));
}

QString nocaseKey(QStringView text)
{
    // The folding foldedCompare applies to each character.
    QString key;
    key.reserve(text.size());
    for (const char32_t c : text.toUcs4())
        key.append(QChar::fromUcs4(QChar::toCaseFolded(c)));
    return key;
}
