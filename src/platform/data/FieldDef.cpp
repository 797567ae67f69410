/*
 * Classifies field types and derives them from the type text of a column declaration. Matching is
 * by substring in a fixed order, so the earlier tests decide when a declaration fits several.
 */
#include "FieldDef.h"

#include <QRegularExpression>

bool isTextType(FieldType type)
{
    return type == FieldType::String || type == FieldType::Memo;
}

// Boolean is not counted as numeric, so Field::alignment puts it to the left by default.
bool isNumericType(FieldType type)
{
    return type == FieldType::SmallInt || type == FieldType::Integer || type == FieldType::AutoInc
        || type == FieldType::Float;
}

FieldType fieldTypeFromDeclared(const QString &declared, int *size)
{
    const QString t = declared.trimmed().toUpper();
    *size = 0;
    if (t.contains(QLatin1String("INT"))) {
        if (t.startsWith(QLatin1String("SMALLINT")) || t.startsWith(QLatin1String("TINYINT"))
            || t.startsWith(QLatin1String("INT2")))
            return FieldType::SmallInt;
        return FieldType::Integer;
    }
    if (t.contains(QLatin1String("CHAR")) || t.contains(QLatin1String("TEXT")) || t.contains(QLatin1String("CLOB"))
        || t.contains(QLatin1String("MEMO"))) {
        // The width separates the two text types: "VARCHAR(60)" gives String with size 60, while
        // "TEXT" has no width and gives Memo with size 0.
        static const QRegularExpression width(QStringLiteral("\\(\\s*(\\d+)\\s*\\)"));
        const auto m = width.match(t);
        if (m.hasMatch()) {
            *size = m.captured(1).toInt();
            return FieldType::String;
        }
        return FieldType::Memo;
    }
    if (t.contains(QLatin1String("REAL")) || t.contains(QLatin1String("FLOA")) || t.contains(QLatin1String("DOUB"))
        || t.contains(QLatin1String("NUMERIC")) || t.contains(QLatin1String("DECIMAL"))
        || t.contains(QLatin1String("CURRENCY")))
        return FieldType::Float;
    // Must come before the DATE test, since "DATETIME" contains "DATE" and would lose its time
    // part as a Date.
    if (t.contains(QLatin1String("DATETIME")) || t.contains(QLatin1String("TIMESTAMP")))
        return FieldType::DateTime;
    if (t.contains(QLatin1String("DATE")))
        return FieldType::Date;
    if (t.contains(QLatin1String("BOOL")))
        return FieldType::Boolean;
    return FieldType::Unknown;
}
