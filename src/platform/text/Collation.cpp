/*
 * primaryKey() maps each character through a table of base letters. compare() looks at these keys
 * first and turns to compareTies() when they are equal. Results are brought to -1, 0 or 1. The
 * table is filled on first use and only read afterwards.
 */
#include "Collation.h"

#include <array>

namespace {

// Base letter of each character up to U+024F (Latin-1 Supplement and the
// Latin Extended blocks), upper-cased; built once from Unicode's canonical
// decompositions.
class BaseLetters
{
public:
    BaseLetters()
    {
        for (char16_t c = 0; c < Size; ++c)
            m_table[c] = fold(QChar(c));
    }

    // Characters past the table are upper-cased but keep their accents.
    char16_t operator()(char16_t c) const { return c < Size ? m_table[c] : QChar(c).toUpper().unicode(); }

private:
    static constexpr char16_t Size = 0x250;

    static char16_t fold(QChar c)
    {
        // "á" decomposes into "a" and a combining accent, so it gives "A". Compatibility forms
        // such as "ª" are not split.
        if (c.decompositionTag() == QChar::Canonical) {
            const QString parts = c.decomposition();
            if (!parts.isEmpty())
                c = parts.at(0);
        }
        return c.toUpper().unicode();
    }

    std::array<char16_t, Size> m_table{};
};

const BaseLetters &baseLetters()
{
    static const BaseLetters table;
    return table;
}

int sign(int v)
{
    return (v > 0) - (v < 0);
}

} // namespace

namespace Collation {

QString primaryKey(const QString &text)
{
    const BaseLetters &base = baseLetters();
    const char16_t *data = reinterpret_cast<const char16_t *>(text.constData());
    const qsizetype n = text.size();
    qsizetype i = 0;
    // Looks for the first character that would change, so that a new string is built only when
    // needed.
    while (i < n && base(data[i]) == data[i])
        ++i;
    if (i == n)
        return text;
    QString key(n, Qt::Uninitialized);
    char16_t *out = reinterpret_cast<char16_t *>(key.data());
    for (qsizetype j = 0; j < n; ++j)
        out[j] = base(data[j]);
    return key;
}

int compareTies(const QString &a, const QString &b, bool caseInsensitive)
{
    // "ana" and "Aná" differ here; "ana" and "Ana" give 0 and are left to the case comparison
    // below.
    const int accents = sign(QString::compare(a, b, Qt::CaseInsensitive));
    if (accents != 0 || caseInsensitive)
        return accents;
    return sign(QString::compare(a, b, Qt::CaseSensitive));
}

int compare(const QString &a, const QString &b, bool caseInsensitive)
{
    if (const int primary = sign(QString::compare(primaryKey(a), primaryKey(b))); primary != 0)
        return primary;
    return compareTies(a, b, caseInsensitive);
}

}
