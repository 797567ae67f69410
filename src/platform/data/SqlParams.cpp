/*
 * Rewrites named parameters as question marks in a single pass over the SQL, and keeps parameter
 * values by name. Quoted text and comments are copied unchanged, so a colon inside them starts no
 * parameter. The parsed names line up one to one with the question marks, repeats included, while
 * paramNames reduces them to distinct ones. Params looks names up without regard to case.
 */
#include "SqlParams.h"

namespace {
bool isNameStart(QChar c)
{
    return c.isLetter() || c == QLatin1Char('_');
}
bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}
} // namespace

// "a = :x or b = :x or c = ':y'" becomes "a = ? or b = ? or c = ':y'", with the names x and x.
ParsedStatement parseStatement(const QString &sql)
{
    ParsedStatement out;
    out.sql.reserve(sql.size());
    const int n = int(sql.size());
    int i = 0;
    auto copyUntil = [&](int end) {
        out.sql += QStringView(sql).mid(i, end - i);
        i = end;
    };
    while (i < n) {
        const QChar c = sql.at(i);
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('[') || c == QLatin1Char('`')) {
            const QChar close = c == QLatin1Char('[') ? QLatin1Char(']') : c;
            int j = i + 1;
            while (j < n) {
                if (sql.at(j) == close) {
                    // A doubled quote stays inside the quoted text.
                    if (close != QLatin1Char(']') && j + 1 < n && sql.at(j + 1) == close) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            // j stands on the closing quote, so one more is copied; an unclosed quote runs to the
            // end of the text.
            copyUntil(qMin(j + 1, n));
        } else if (c == QLatin1Char('-') && i + 1 < n && sql.at(i + 1) == QLatin1Char('-')) {
            const auto end = sql.indexOf(QLatin1Char('\n'), i);
            copyUntil(end < 0 ? n : int(end));
        } else if (c == QLatin1Char('/') && i + 1 < n && sql.at(i + 1) == QLatin1Char('*')) {
            const auto end = sql.indexOf(QLatin1String("*/"), i + 2);
            copyUntil(end < 0 ? n : int(end) + 2);
        } else if (c == QLatin1Char(':') && i + 1 < n && sql.at(i + 1) == QLatin1Char(':')) {
            // Both colons are copied at once; otherwise the second one in "a::int" would start a
            // parameter.
            copyUntil(i + 2);
        } else if (c == QLatin1Char(':') && i + 1 < n && isNameStart(sql.at(i + 1))) {
            // A colon before a digit does not get here, so "10:30" is copied as it stands.
            int j = i + 1;
            while (j < n && isNameChar(sql.at(j)))
                ++j;
            out.names << sql.mid(i + 1, j - i - 1);
            out.sql += QLatin1Char('?');
            i = j;
        } else {
            out.sql += c;
            ++i;
        }
    }
    return out;
}

QStringList paramNames(const QString &sql)
{
    QStringList distinct;
    // The spelling met first is the one kept.
    for (const QString &name : parseStatement(sql).names)
        if (!distinct.contains(name, Qt::CaseInsensitive))
            distinct << name;
    return distinct;
}

int Params::indexOf(const QString &name) const
{
    for (int i = 0; i < m_items.size(); ++i)
        if (m_items.at(i).first.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void Params::setValue(const QString &name, const QVariant &value)
{
    // Names are stored without the colon, so ":uf" and "UF" set the same item.
    const QString bare = name.startsWith(QLatin1Char(':')) ? name.mid(1) : name;
    if (const int i = indexOf(bare); i >= 0)
        m_items[i].second = value;
    else
        m_items.append({bare, value});
}

QVariant Params::value(const QString &name) const
{
    const int i = indexOf(name);
    return i < 0 ? QVariant() : m_items.at(i).second;
}

bool Params::contains(const QString &name) const
{
    return indexOf(name) >= 0;
}

QStringList Params::names() const
{
    QStringList out;
    for (const auto &item : m_items)
        out << item.first;
    return out;
}

// A name already present keeps its value, a new one gets a null value, and items not listed are
// dropped. The new list is built aside because value still reads the old one.
void Params::assignNames(const QStringList &names)
{
    QList<QPair<QString, QVariant>> items;
    for (const QString &name : names)
        items.append({name, value(name)});
    m_items = items;
}
