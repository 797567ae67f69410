/*
 * Converts field values between the forms a dataset needs: the typed value held in a record, the
 * text a user types or reads, the text of a display format, and what the database stores. Assigned
 * values enter through coerceValue, which hands text for non-text fields to stringToValue;
 * valueToString is the way back. displayText applies the field's format or mask and falls back to
 * valueToString, while toSqlValue and fromSqlValue stand at the database side. Empty text becomes
 * null on the way in, and a value that cannot be read as a number, date or boolean from typed text
 * throws DataSetError naming the field.
 */
#include "FieldFormat.h"

#include "DataSetError.h"
#include "EditMask.h"

#include <QStringList>
#include <cmath>

namespace {

// Fixed here so that text does not vary with the machine's locale: 1234.5 is written as 1234,5,
// and 1.234,5 is read back as the same number.
const QChar decimalSeparator = QLatin1Char(',');
const QChar thousandSeparator = QLatin1Char('.');

DataSetError invalidValue(const QString &text, const QString &what, const QString &fieldName)
{
    return DataSetError(QStringLiteral("'%1' is not a valid %2 value for field '%3'").arg(text, what, fieldName));
}

// "YYYY-MM-DD", optionally followed by " HH:MM[:SS]" (or "T"), read by
// hand: the database holds millions of them.
QDateTime wallClock(const QDate &date, const QTime &time)
{
    // UTC has no daylight-saving gaps, so a valid date and time of day gives a valid result.
    // Building values in one zone also makes them compare by what the clock showed.
    return QDateTime(date, time, Qt::UTC);
}

// "YYYY-MM-DD", optionally followed by " HH:MM[:SS]" (or "T"), read by
// hand: the database holds millions of them.
QDateTime parseIsoDateTime(const QString &text)
{
    const QStringView t = QStringView(text).trimmed();
    // Reads a run of digits at a fixed position. It only ever clears ok and never sets it, so one
    // flag collects the outcome of several reads, and the bounds test lets it run even on a text
    // that is too short.
    auto number = [&t](qsizetype at, qsizetype length, bool *ok) {
        int v = 0;
        for (qsizetype i = at; i < at + length; ++i) {
            if (i >= t.size() || !t.at(i).isDigit()) {
                *ok = false;
                return 0;
            }
            v = v * 10 + t.at(i).digitValue();
        }
        return v;
    };
    // The length is tested first, which keeps the two separator lookups inside the text.
    bool ok = t.size() >= 10 && t.at(4) == QLatin1Char('-') && t.at(7) == QLatin1Char('-');
    const QDate date(number(0, 4, &ok), number(5, 2, &ok), number(8, 2, &ok));
    if (!ok || !date.isValid())
        return {};
    if (t.size() == 10)
        return wallClock(date, QTime(0, 0));
    // Anything longer than a bare date needs at least hours and minutes, 16 characters as in
    // "2024-01-31T10:30"; "2024-01-31 10" gives an invalid result, not midnight.
    ok = t.size() >= 16 && (t.at(10) == QLatin1Char(' ') || t.at(10) == QLatin1Char('T')) && t.at(13) == QLatin1Char(':');
    const int hour = number(11, 2, &ok), minute = number(14, 2, &ok);
    int second = 0, msec = 0;
    if (ok && t.size() >= 19 && t.at(16) == QLatin1Char(':'))
        second = number(17, 2, &ok);
    if (ok && t.size() > 20 && t.at(19) == QLatin1Char('.'))
        msec = number(20, qMin<qsizetype>(3, t.size() - 20), &ok);
    const QTime time(hour, minute, second, msec);
    return ok && time.isValid() ? wallClock(date, time) : QDateTime();
}

// "dd/mm/yyyy" (or "d/m/yyyy"), optionally followed by "HH:MM[:SS]", or ISO.
QDateTime parseLocalDateTime(const QString &text)
{
    const QString t = text.trimmed();
    const QString datePart = t.section(QLatin1Char(' '), 0, 0);
    const QString timePart = t.section(QLatin1Char(' '), 1).trimmed();
    QDate date = QDate::fromString(datePart, QStringLiteral("dd/MM/yyyy"));
    if (!date.isValid())
        date = QDate::fromString(datePart, QStringLiteral("d/M/yyyy"));
    // The whole text goes to the ISO reader, not just datePart, because that reader takes the time
    // as well.
    if (!date.isValid())
        return parseIsoDateTime(t);
    if (timePart.isEmpty())
        return wallClock(date, QTime(0, 0));
    QTime time = QTime::fromString(timePart, QStringLiteral("HH:mm:ss"));
    if (!time.isValid())
        time = QTime::fromString(timePart, QStringLiteral("HH:mm"));
    // A time that cannot be read makes the whole value invalid; the date is not kept on its own.
    return time.isValid() ? wallClock(date, time) : QDateTime();
}

QString floatToString(double value)
{
    // Fifteen significant digits hide binary rounding: 0.1 + 0.2 gives 0,3 and not
    // 0,30000000000000004.
    QString s = QString::number(value, 'g', 15);
    s.replace(QLatin1Char('.'), decimalSeparator);
    return s;
}

// Expects digits only, without sign or decimals. A separator goes in wherever the digits left are
// a multiple of three: for "1234567" that is before positions 1 and 4, giving 1.234.567.
QString groupThousands(const QString &digits)
{
    QString out;
    const int n = int(digits.size());
    for (int i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            out += thousandSeparator;
        out += digits.at(i);
    }
    return out;
}

// Splits a FormatFloat section into the literal text before and after the
// digit placeholders and the placeholder pattern itself.
struct NumberPattern
{
    QString prefix, suffix;
    // Integer places count from the first 0 onward, so "##0" needs one digit and "000" three.
    // After the point each placeholder raises maxDecimals, and minDecimals is the place of the
    // last 0: "0.0#" shows one or two decimals.
    int minInteger = 0;
    int minDecimals = 0;
    int maxDecimals = 0;
    bool thousands = false;
};

// Scans one section from left to right, gathering literal text until a placeholder decides where
// it belongs. For "R$ "#,##0.00 with the quotes in the format, the prefix is "R$ ", thousands is
// set, minInteger is 1 and both decimal counts are 2.
NumberPattern parsePattern(const QString &section)
{
    NumberPattern p;
    bool seenDigit = false, afterPoint = false;
    QString pendingLiteral;
    // Null means outside quotes. Only the character that opened the quote closes it, so a single
    // quote inside double quotes is plain text.
    QChar quote;
    for (const QChar c : section) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                pendingLiteral += c;
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
            continue;
        }
        const bool placeholder = c == QLatin1Char('0') || c == QLatin1Char('#');
        if (placeholder || (seenDigit && (c == QLatin1Char('.') || c == QLatin1Char(',')))) {
            if (!seenDigit)
                p.prefix = pendingLiteral;
            // Dropping the text gathered so far leaves only what follows the last placeholder to
            // become the suffix.
            pendingLiteral.clear();
            seenDigit = true;
            if (c == QLatin1Char('.'))
                afterPoint = true;
            else if (c == QLatin1Char(','))
                p.thousands = true;
            else if (afterPoint) {
                ++p.maxDecimals;
                if (c == QLatin1Char('0'))
                    p.minDecimals = p.maxDecimals;
            } else if (c == QLatin1Char('0') || p.minInteger > 0)
                ++p.minInteger;
            continue;
        }
        // A section may open with the point, as in ".00". No integer digit is then required, and
        // 0.5 shows as ",50".
        if (c == QLatin1Char('.') && !seenDigit) {
            p.prefix = pendingLiteral;
            pendingLiteral.clear();
            seenDigit = afterPoint = true;
            continue;
        }
        pendingLiteral += c;
    }
    // A section without placeholders is kept whole as the prefix. Used as the zero section it
    // shows just its text, since applyPattern drops the lone 0.
    if (seenDigit)
        p.suffix = pendingLiteral;
    else
        p.prefix = pendingLiteral;
    return p;
}

// Takes a value without sign; formatFloat adds the minus or picks a section for it. With
// "#,##0.0#", 1234.5 is first fixed to "1234.50", loses one trailing zero down to minDecimals, and
// comes out as "1.234,5".
QString applyPattern(double magnitude, const NumberPattern &p)
{
    QString fixed = QString::number(magnitude, 'f', p.maxDecimals);
    QString integer = fixed, decimals;
    if (const auto point = fixed.indexOf(QLatin1Char('.')); point >= 0) {
        integer = fixed.left(point);
        decimals = fixed.mid(point + 1);
    }
    while (decimals.size() > p.minDecimals && decimals.endsWith(QLatin1Char('0')))
        decimals.chop(1);
    // Without a required integer digit a zero integer part vanishes: "#.##" shows 0.5 as ",5" and
    // 0 as an empty text.
    if (integer == QLatin1String("0") && p.minInteger == 0)
        integer.clear();
    while (integer.size() < p.minInteger)
        integer.prepend(QLatin1Char('0'));
    // Grouping follows the padding so that added zeros are grouped too: "0,000" shows 5 as
    // "0.005".
    if (p.thousands)
        integer = groupThousands(integer);
    QString out = p.prefix + integer;
    if (!decimals.isEmpty())
        out += decimalSeparator + decimals;
    return out + p.suffix;
}

} // namespace

// The format holds up to three sections, "positive;negative;zero". A missing or empty negative
// section falls back to the positive one with a minus in front, and a missing or empty zero
// section to the positive one.
QString formatFloat(double value, const QString &format)
{
    if (format.isEmpty())
        return floatToString(value);
    const QStringList sections = format.split(QLatin1Char(';'));
    const NumberPattern positive = parsePattern(sections.at(0));
    // The sign and the zero test look at the value as the positive section shows it.
    const double shown = std::round(std::fabs(value) * std::pow(10.0, positive.maxDecimals));
    // With "0.00", -0.004 scales to 0.4 and rounds to 0, so it takes the zero section if there is
    // one and otherwise prints "0,00" without a minus.
    if (shown == 0 && sections.size() > 2 && !sections.at(2).isEmpty())
        return applyPattern(0, parsePattern(sections.at(2)));
    if (value < 0 && shown != 0) {
        // The negative section has to show the sign itself, because the value is passed without
        // it: "0.00;(0.00)" turns -5 into "(5,00)".
        if (sections.size() > 1 && !sections.at(1).isEmpty())
            return applyPattern(-value, parsePattern(sections.at(1)));
        return QLatin1Char('-') + applyPattern(-value, positive);
    }
    return applyPattern(std::fabs(value), positive);
}

// Walks the format in runs of one letter, in either case, whose length picks the padding. Minutes
// are n, because m is the month: "dd/mm/yyyy hh:nn" gives "31/01/2024 10:30".
QString formatDateTime(const QDateTime &value, const QString &format)
{
    QString out;
    const QString f = format;
    const QDate d = value.date();
    const QTime t = value.time();
    int i = 0;
    // Counts at least the current character, so the main loop moves forward on each pass.
    auto run = [&](QChar c) {
        int n = 0;
        while (i + n < f.size() && f.at(i + n).toLower() == c)
            ++n;
        return n;
    };
    while (i < f.size()) {
        const QChar c = f.at(i).toLower();
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // A quote that is never closed takes the rest of the format as literal text.
            const auto end = f.indexOf(f.at(i), i + 1);
            out += f.mid(i + 1, (end < 0 ? f.size() : end) - i - 1);
            i = end < 0 ? int(f.size()) : int(end) + 1;
            continue;
        }
        const int n = run(c);
        auto two = [](int v) { return QString::number(v).rightJustified(2, QLatin1Char('0')); };
        if (c == QLatin1Char('d'))
            out += n >= 2 ? two(d.day()) : QString::number(d.day());
        else if (c == QLatin1Char('m'))
            out += n >= 2 ? two(d.month()) : QString::number(d.month());
        else if (c == QLatin1Char('y'))
            out += n >= 4 ? QString::number(d.year()) : two(d.year() % 100);
        else if (c == QLatin1Char('h'))
            out += n >= 2 ? two(t.hour()) : QString::number(t.hour());
        else if (c == QLatin1Char('n'))
            out += n >= 2 ? two(t.minute()) : QString::number(t.minute());
        else if (c == QLatin1Char('s'))
            out += n >= 2 ? two(t.second()) : QString::number(t.second());
        else {
            // Separators and unknown letters are copied from the format itself, not from the
            // lowered c, so they keep their case.
            out += f.mid(i, n);
        }
        i += n;
    }
    return out;
}

// Works in two steps: the first switch lets through values already in the field's form, the second
// converts the rest or throws. Null and empty text both end as an invalid variant, whatever the
// field's type.
QVariant coerceValue(const QVariant &value, FieldType type, const QString &fieldName)
{
    if (value.isNull() || !value.isValid())
        return {};
    // A text for a text field and a number of the field's own kind, the
    // values a loop of assignments brings, pass as they are.
    switch (value.typeId()) {
    case QMetaType::QString:
        // Reads the string in place to spare a copy on this frequent path; the cast holds because
        // typeId has just been checked.
        if (static_cast<const QString *>(value.constData())->isEmpty())
            return {};
        if (isTextType(type) || type == FieldType::Unknown)
            return value;
        break;
    case QMetaType::Int:
        if (type == FieldType::Integer || type == FieldType::AutoInc)
            return value;
        // A number outside the 16-bit range, such as 40000, is not refused here but goes on to the
        // second switch, which throws. An int for a Float field also goes on, to become a double.
        if (const int v = *static_cast<const int *>(value.constData());
            type == FieldType::SmallInt && v >= -32768 && v <= 32767)
            return value;
        break;
    case QMetaType::Double:
        if (type == FieldType::Float)
            return value;
        break;
    default:
        break;
    }
    bool ok = true;
    switch (type) {
    case FieldType::String:
    case FieldType::Memo:
    case FieldType::Unknown:
        // Other kinds become text through valueToString, so 1.5 assigned to a text field is stored
        // as "1,5".
        return value.typeId() == QMetaType::QString ? value : QVariant(valueToString(value, FieldType::Unknown));
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::AutoInc: {
        if (value.typeId() == QMetaType::QString)
            return stringToValue(value.toString(), type, fieldName);
        const qlonglong v = value.toLongLong(&ok);
        // The check is made on 64 bits before narrowing, so a value beyond the int range throws
        // and does not wrap around.
        if (!ok || v < INT_MIN || v > INT_MAX || (type == FieldType::SmallInt && (v < -32768 || v > 32767)))
            throw invalidValue(value.toString(), QStringLiteral("integer"), fieldName);
        return QVariant(int(v));
    }
    case FieldType::Float: {
        if (value.typeId() == QMetaType::QString)
            return stringToValue(value.toString(), type, fieldName);
        const double v = value.toDouble(&ok);
        if (!ok)
            throw invalidValue(value.toString(), QStringLiteral("floating point"), fieldName);
        return QVariant(v);
    }
    case FieldType::Boolean:
        if (value.typeId() == QMetaType::QString)
            return stringToValue(value.toString(), type, fieldName);
        return QVariant(value.toBool());
    case FieldType::Date:
    case FieldType::DateTime: {
        // A date is a date and a date-time the time a clock showed, never
        // an instant of the local zone: Brazil skipped midnights under
        // daylight saving, and 11/10/1998 00:00 did not exist there.
        QDateTime dt;
        if (value.typeId() == QMetaType::QDate)
            dt = wallClock(value.toDate(), QTime(0, 0));
        else if (value.typeId() == QMetaType::QDateTime)
            dt = wallClock(value.toDateTime().date(), value.toDateTime().time());
        else if (value.typeId() == QMetaType::QString)
            return stringToValue(value.toString(), type, fieldName);
        // dt is also still invalid when the value was neither a date, a date-time nor text, so a
        // plain number assigned to a date field ends here.
        if (!dt.isValid())
            throw invalidValue(value.toString(), QStringLiteral("date"), fieldName);
        return type == FieldType::Date ? QVariant(dt.date()) : QVariant(dt);
    }
    // A nested dataset has no single value, so even a non-null value of another kind reaches the
    // throw below.
    case FieldType::DataSet:
        break;
    }
    throw DataSetError(QStringLiteral("Field '%1' cannot hold a value").arg(fieldName));
}

// Writes the forms that stringToValue reads back. The kind of the variant decides the form; the
// field type only matters for cutting the time off a Date field.
QString valueToString(const QVariant &value, FieldType type)
{
    if (value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::Double:
        return floatToString(value.toDouble());
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        // Midnight is left out, and parseLocalDateTime reads a bare date as midnight, so nothing
        // is lost on the way back.
        if (type == FieldType::Date || dt.time() == QTime(0, 0))
            return dt.toString(QStringLiteral("dd/MM/yyyy"));
        return dt.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    }
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default:
        return value.toString();
    }
}

QVariant stringToValue(const QString &text, FieldType type, const QString &fieldName)
{
    const QString t = text.trimmed();
    // Text fields keep their outer blanks, so the test is on the original text: three blanks stay
    // a value here but count as null for a number or date.
    if (isTextType(type) || type == FieldType::Unknown)
        return text.isEmpty() ? QVariant() : QVariant(text);
    if (t.isEmpty())
        return {};
    bool ok = false;
    switch (type) {
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::AutoInc: {
        const int v = t.toInt(&ok);
        if (!ok || (type == FieldType::SmallInt && (v < -32768 || v > 32767)))
            throw invalidValue(text, QStringLiteral("integer"), fieldName);
        return QVariant(v);
    }
    case FieldType::Float: {
        QString n = t;
        // A comma marks the local form, in which points only group: "1.234,5" is read as 1234.5.
        // Without a comma the point is the decimal sign, so "1.234" is a little over one.
        if (n.contains(decimalSeparator)) {
            n.remove(thousandSeparator);
            n.replace(decimalSeparator, QLatin1Char('.'));
        }
        const double v = n.toDouble(&ok);
        if (!ok)
            throw invalidValue(text, QStringLiteral("floating point"), fieldName);
        return QVariant(v);
    }
    case FieldType::Boolean: {
        // Upper-casing makes the match ignore case, which also takes in the "True" and "False"
        // that valueToString writes. Any other text throws; it does not count as false.
        const QString u = t.toUpper();
        if (u == QLatin1String("TRUE") || u == QLatin1String("S") || u == QLatin1String("1"))
            return QVariant(true);
        if (u == QLatin1String("FALSE") || u == QLatin1String("N") || u == QLatin1String("0"))
            return QVariant(false);
        throw invalidValue(text, QStringLiteral("boolean"), fieldName);
    }
    case FieldType::Date:
    case FieldType::DateTime: {
        const QDateTime dt = parseLocalDateTime(t);
        if (!dt.isValid())
            throw invalidValue(text, QStringLiteral("date"), fieldName);
        return type == FieldType::Date ? QVariant(dt.date()) : QVariant(dt);
    }
    default:
        break;
    }
    throw DataSetError(QStringLiteral("Field '%1' cannot hold a value").arg(fieldName));
}

// The field's declared type picks the formatter, and its format is used only where one is set.
// Null shows as empty text before any format is looked at, so it never appears as zero.
QString displayText(const QVariant &value, const FieldDef &def)
{
    if (value.isNull())
        return {};
    const QString &format = def.displayFormat;
    switch (def.type) {
    case FieldType::Float:
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::AutoInc:
        if (!format.isEmpty())
            return formatFloat(value.toDouble(), format);
        break;
    case FieldType::Date:
    case FieldType::DateTime:
        if (!format.isEmpty())
            return formatDateTime(value.toDateTime(), format);
        break;
    case FieldType::Boolean:
        // Only a format of exactly two parts, such as "Yes;No", is used, the first for true. An
        // empty format splits into one part and falls through to True or False.
        if (const auto parts = format.split(QLatin1Char(';')); parts.size() == 2)
            return value.toBool() ? parts.at(0) : parts.at(1);
        break;
    case FieldType::String:
        // The mask applies to String fields only; Memo text is shown as stored.
        if (!def.editMask.isEmpty())
            return EditMask(def.editMask).formatText(value.toString());
        break;
    default:
        break;
    }
    return valueToString(value, def.type);
}

QDateTime currentDateTimeValue()
{
    // The local clock reading is relabelled, not converted: 10:30 here stays 10:30, and so
    // compares properly with values built by wallClock.
    const QDateTime now = QDateTime::currentDateTime();
    return wallClock(now.date(), now.time());
}

QDateTime dateTimeValue(const QDate &date, const QTime &time)
{
    return wallClock(date, time);
}

// Dates go out as ISO text, the form parseIsoDateTime reads back. Null is returned as it came, and
// numbers and text pass unchanged.
QVariant toSqlValue(const QVariant &value, FieldType type)
{
    if (value.isNull())
        return value;
    switch (value.typeId()) {
    case QMetaType::QDate:
        return value.toDate().toString(Qt::ISODate);
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        // A midnight time is dropped even for a DateTime field; reading the bare date back gives
        // midnight again. Other times are written to the second, without milliseconds.
        if (type == FieldType::Date || dt.time() == QTime(0, 0))
            return dt.date().toString(Qt::ISODate);
        return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    case QMetaType::Bool:
        return value.toBool() ? 1 : 0;
    default:
        return value;
    }
}

// Takes the common driver types directly and leaves the rest to coerceValue. Text in a date column
// is read as ISO straight away, without first trying the day-first forms a user types.
QVariant fromSqlValue(const QVariant &value, FieldType type, const QString &fieldName)
{
    if (value.isNull())
        return {};
    switch (type) {
    case FieldType::String:
    case FieldType::Memo:
        // An empty string from the database becomes null, the same as an assigned one, so a record
        // does not tell the two apart.
        if (value.typeId() == QMetaType::QString)
            return value.toString().isEmpty() ? QVariant() : value;
        return coerceValue(value, type, fieldName);
    case FieldType::Date:
    case FieldType::DateTime:
        if (value.typeId() == QMetaType::QString) {
            const QDateTime dt = parseIsoDateTime(value.toString());
            if (!dt.isValid())
                throw invalidValue(value.toString(), QStringLiteral("date"), fieldName);
            return type == FieldType::Date ? QVariant(dt.date()) : QVariant(dt);
        }
        return coerceValue(value, type, fieldName);
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::AutoInc:
        if (value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Int)
            return QVariant(int(value.toLongLong()));
        return coerceValue(value, type, fieldName);
    case FieldType::Float:
        if (value.typeId() == QMetaType::Double)
            return value;
        return QVariant(value.toDouble());
    default:
        // Booleans arrive here, so the 1 and 0 that toSqlValue wrote turn back into true and
        // false.
        return coerceValue(value, type, fieldName);
    }
}
