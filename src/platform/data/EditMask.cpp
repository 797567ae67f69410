/*
 * Parses an edit mask once into a list of items, each a literal or a placeholder with its case
 * mode, and the other methods walk that list. With "99\/99;0;_", formatText turns "1234" into
 * "12/34" and valueFromText turns it back. When literals are saved, or the mask is empty, the
 * stored value already is the shown text, so neither method applies the items.
 */
#include "EditMask.h"

#include <QStringList>

namespace {
bool isPlaceholder(QChar c)
{
    static const QString placeholders = QStringLiteral("LlAaCc09#");
    return placeholders.contains(c);
}

// Upper case means required in both notations for letters, but the digits are swapped: 0 is the
// required digit here and 9 is in Qt.
QChar qtPlaceholder(QChar c)
{
    switch (c.toLatin1()) {
    case 'L': return QLatin1Char('A');
    case 'l': return QLatin1Char('a');
    case 'A': return QLatin1Char('N');
    case 'a': return QLatin1Char('n');
    case 'C': return QLatin1Char('X');
    case 'c': return QLatin1Char('x');
    case '0': return QLatin1Char('9');
    case '9': return QLatin1Char('0');
    default: return QLatin1Char('#');
    }
}
} // namespace

EditMask::EditMask(const QString &mask)
{
    // The separators are the last two unquoted ";" of the text.
    QStringList parts;
    QString current;
    for (int i = 0; i < mask.size(); ++i) {
        if (mask.at(i) == QLatin1Char('\\') && i + 1 < mask.size()) {
            // The backslash is kept with its character, so that the second loop still knows the
            // character is quoted.
            current += mask.at(i);
            current += mask.at(++i);
        } else if (mask.at(i) == QLatin1Char(';')) {
            parts << current;
            current.clear();
        } else {
            current += mask.at(i);
        }
    }
    parts << current;
    const QString pattern = parts.at(0);
    if (parts.size() > 1)
        m_saveLiterals = parts.at(1).trimmed() != QLatin1String("0");
    if (parts.size() > 2 && !parts.at(2).isEmpty())
        m_blank = parts.at(2).at(0);

    // A case mark produces no item; it stays in force for the placeholders after it until another
    // mark changes it.
    char caseMode = 0;
    for (int i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        if (c == QLatin1Char('\\') && i + 1 < pattern.size()) {
            m_items.append({pattern.at(++i), true, 0});
        } else if (c == QLatin1Char('>')) {
            caseMode = (i + 1 < pattern.size() && pattern.at(i + 1) == QLatin1Char('<')) ? 0 : '>';
            if (caseMode == 0)
                ++i;
        } else if (c == QLatin1Char('<')) {
            caseMode = '<';
        } else if (c == QLatin1Char('!')) {
            continue;
        } else if (c == QLatin1Char('_')) {
            m_items.append({QLatin1Char(' '), true, 0});
        } else {
            m_items.append({c, !isPlaceholder(c), caseMode});
        }
    }
}

QString EditMask::formatText(const QString &value) const
{
    if (m_saveLiterals || m_items.isEmpty())
        return value;
    QString out;
    int next = 0;
    for (const Item &item : m_items) {
        if (item.literal) {
            out += item.c;
            continue;
        }
        // A value that is too short is filled up with the blank: under "99\/99;0;_", "123" shows
        // as "12/3_".
        QChar c = next < value.size() ? value.at(next++) : m_blank;
        if (item.caseMode == '>')
            c = c.toUpper();
        else if (item.caseMode == '<')
            c = c.toLower();
        out += c;
    }
    return out;
}

QString EditMask::valueFromText(const QString &text) const
{
    if (m_saveLiterals || m_items.isEmpty())
        return text.trimmed();
    QString out;
    // Text and items are matched by position, one character each. A blank inside becomes a space,
    // so the characters after it keep their places; "1_/34" is stored as "1 34".
    for (int i = 0; i < m_items.size() && i < text.size(); ++i)
        if (!m_items.at(i).literal)
            out += text.at(i) == m_blank ? QLatin1Char(' ') : text.at(i);
    return out.trimmed();
}

QString EditMask::toInputMask() const
{
    static const QString special = QStringLiteral("AaNnXx90Dd#HhBb><!\\[]{};");
    QString out;
    char caseMode = 0;
    for (const Item &item : m_items) {
        // A mark is written only when the mode changes, and literals are left out of the
        // comparison because their mode is always 0. ">LL<l" becomes ">AA<a", followed by the
        // blank part.
        if (!item.literal && item.caseMode != caseMode) {
            out += item.caseMode == '>' ? QStringLiteral(">") : item.caseMode == '<' ? QStringLiteral("<")
                                                                                      : QStringLiteral("!");
            caseMode = item.caseMode;
        }
        if (item.literal) {
            if (special.contains(item.c))
                out += QLatin1Char('\\');
            out += item.c;
        } else {
            out += qtPlaceholder(item.c);
        }
    }
    return out + QLatin1Char(';') + m_blank;
}
