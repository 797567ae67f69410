/*
 * Checks the conversions between field values and text: number and date masks, coercion to a
 * field's type, the text form used for the database, and edit masks. Text meant for people follows
 * Brazilian habits, with a decimal comma and the day first, whatever the default locale, while
 * database text is ISO. A value that does not fit its field type must throw DataSetError and not
 * turn into zero or null. The cases are independent calls, apart from the default locale that one
 * test changes and puts back.
 */
#include "data/DataSetError.h"
#include "data/EditMask.h"
#include "data/FieldFormat.h"

#include <QLocale>
#include <gtest/gtest.h>

struct FloatCase
{
    double value;
    const char *format;
    const char *expected;
};

TEST(FieldFormat, FormatFloatFollowsTheMaskWithFixedSeparators)
{
    // The test entry runs under pt_BR; the separators must not depend on it.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // A comma in the mask asks for grouping: 1234.5 gives 1.234,50 under "#,##0.00", but 1234.567
    // stays 1234,57 under "##0.00". A # drops a digit that is not needed, a 0 pads. Sections after
    // a semicolon serve negatives, then zero, so -3.25 takes "(0.00)" and loses its minus sign.
    const FloatCase cases[] = {
        {5.5, "##0.00", "5,50"},
        {0, "##0.00", "0,00"},
        {1234.567, "##0.00", "1234,57"},
        {1234.5, "#,##0.00", "1.234,50"},
        {1234567, "#,##0", "1.234.567"},
        {999, "#,##0", "999"},
        {2.5, "0.##", "2,5"},
        {2, "0.##", "2"},
        {-3.25, "##0.00", "-3,25"},
        {-3.25, "0.00;(0.00)", "(3,25)"},
        {0, "0.00;-0.00;'zero'", "zero"},
        {12.3, "'R$ '#,##0.00", "R$ 12,30"},
        {7, "000", "007"},
        {1.5, "", "1,5"},
    };
    for (const FloatCase &c : cases)
        EXPECT_EQ(formatFloat(c.value, QString::fromLatin1(c.format)).toStdString(), c.expected)
            << c.value << " with " << c.format;
    // The default locale belongs to the whole process, so leaving it at en_US would carry over
    // into the tests run after this one.
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
}

TEST(FieldFormat, FormatDateTimeUsesTheClassicLetters)
{
    // Day, month, hour, minute and second are all below ten, so padding shows: "dd" gives 07 and
    // "d" gives 7. Month is m and minute is n, so the two cannot be confused.
    const QDateTime dt(QDate(2024, 3, 7), QTime(9, 5, 2));
    EXPECT_EQ(formatDateTime(dt, QStringLiteral("dd/mm/yyyy")), QStringLiteral("07/03/2024"));
    EXPECT_EQ(formatDateTime(dt, QStringLiteral("d/m/yy hh:nn:ss")), QStringLiteral("7/3/24 09:05:02"));
    EXPECT_EQ(formatDateTime(dt, QStringLiteral("yyyy'-'mm")), QStringLiteral("2024-03"));
}

TEST(FieldFormat, ValuesTakeTheFieldTypeOrAreRefused)
{
    EXPECT_EQ(coerceValue(QStringLiteral("42"), FieldType::Integer, QStringLiteral("f")), QVariant(42));
    // A SmallInt is held as a plain int: the field type limits the range, not the type stored in
    // the variant.
    EXPECT_EQ(coerceValue(qlonglong(7), FieldType::SmallInt, QStringLiteral("f")).typeId(), QMetaType::Int);
    // Beside a decimal comma a dot only groups thousands, so this is 1234.5; in the next line the
    // dot stands alone and is the decimal sign.
    EXPECT_EQ(coerceValue(QStringLiteral("1.234,5"), FieldType::Float, QStringLiteral("f")), QVariant(1234.5));
    EXPECT_EQ(coerceValue(QStringLiteral("2.5"), FieldType::Float, QStringLiteral("f")), QVariant(2.5));
    EXPECT_EQ(coerceValue(QStringLiteral("31/01/2024"), FieldType::Date, QStringLiteral("f")), QVariant(QDate(2024, 1, 31)));
    EXPECT_TRUE(coerceValue(QString(""), FieldType::String, QStringLiteral("f")).isNull());
    EXPECT_TRUE(coerceValue(QString(""), FieldType::Integer, QStringLiteral("f")).isNull());
    EXPECT_THROW(coerceValue(QStringLiteral("abc"), FieldType::Integer, QStringLiteral("f")), DataSetError);
    EXPECT_THROW(coerceValue(40000, FieldType::SmallInt, QStringLiteral("f")), DataSetError);
    // One below the lowest 16-bit value is refused, and the next line shows that -32768 itself
    // still passes.
    EXPECT_THROW(coerceValue(-32769, FieldType::SmallInt, QStringLiteral("f")), DataSetError);
    EXPECT_EQ(coerceValue(-32768, FieldType::SmallInt, QStringLiteral("f")), QVariant(-32768));
    EXPECT_EQ(coerceValue(3, FieldType::Float, QStringLiteral("f")).typeId(), QMetaType::Double);
    EXPECT_TRUE(coerceValue(QString(), FieldType::Memo, QStringLiteral("f")).isNull());
    EXPECT_EQ(coerceValue(QStringLiteral(" a "), FieldType::Memo, QStringLiteral("f")), QVariant(QStringLiteral(" a ")));
    EXPECT_THROW(coerceValue(QStringLiteral("32/01/2024"), FieldType::Date, QStringLiteral("f")), DataSetError);
}

TEST(FieldFormat, DatabaseValuesAreIsoText)
{
    EXPECT_EQ(toSqlValue(QDate(2024, 1, 31), FieldType::Date), QVariant(QStringLiteral("2024-01-31")));
    // A date-time at midnight is written as the date alone, and the time is added only when there
    // is one, as for 08:30 below.
    EXPECT_EQ(toSqlValue(QDateTime(QDate(2024, 1, 31), QTime(0, 0)), FieldType::DateTime),
              QVariant(QStringLiteral("2024-01-31")));
    EXPECT_EQ(toSqlValue(QDateTime(QDate(2024, 1, 31), QTime(8, 30)), FieldType::DateTime),
              QVariant(QStringLiteral("2024-01-31 08:30:00")));
    EXPECT_EQ(fromSqlValue(QStringLiteral("1899-12-30"), FieldType::DateTime, QStringLiteral("f")),
              QVariant(dateTimeValue(QDate(1899, 12, 30))));
    EXPECT_EQ(fromSqlValue(QStringLiteral("2024-01-31 08:30:00"), FieldType::DateTime, QStringLiteral("f")),
              QVariant(dateTimeValue(QDate(2024, 1, 31), QTime(8, 30))));
    // The database may hand back an integer for a number without decimals, so it must become a
    // double to suit a Float field.
    EXPECT_EQ(fromSqlValue(qlonglong(10), FieldType::Float, QStringLiteral("f")), QVariant(10.0));
    EXPECT_THROW(fromSqlValue(QStringLiteral("ontem"), FieldType::Date, QStringLiteral("f")), DataSetError);
}

TEST(FieldFormat, DisplayTextUsesFormatAndMask)
{
    FieldDef money{.name = QStringLiteral("pc"), .type = FieldType::Float, .displayFormat = QStringLiteral("##0.00")};
    EXPECT_EQ(displayText(12.5, money), QStringLiteral("12,50"));
    FieldDef date{.name = QStringLiteral("dt"), .type = FieldType::DateTime};
    // With no display format a date-time at midnight shows just its date.
    EXPECT_EQ(displayText(QDateTime(QDate(2024, 2, 1), QTime(0, 0)), date), QStringLiteral("01/02/2024"));
    FieldDef cnpj{.name = QStringLiteral("cnpj"), .type = FieldType::String, .size = 14,
                  .editMask = QStringLiteral("AA\\.AAA\\.AAA\\/AAAA\\-99;0;1")};
    // The field stores 14 characters without punctuation, and the mask puts the dots, slash and
    // dash back for display.
    EXPECT_EQ(displayText(QStringLiteral("12345678000199"), cnpj), QStringLiteral("12.345.678/0001-99"));
    EXPECT_EQ(displayText(QVariant(), money), QString());
}

TEST(EditMask, StripsLiteralsOnlyWhenTheyAreNotSaved)
{
    // The part after the first semicolon tells whether literals are saved. With 0, the 18 typed
    // characters give 14, without two dots, a slash and a dash; with 1, as in the month mask
    // below, the slash stays in the value.
    const EditMask cnpj(QStringLiteral("AA\\.AAA\\.AAA\\/AAAA\\-99;0;_"));
    EXPECT_EQ(cnpj.valueFromText(QStringLiteral("12.345.678/0001-99")), QStringLiteral("12345678000199"));
    // The mask is translated into Qt's letters: A becomes N, 9 becomes 0 and, in the last check, L
    // becomes A. Copied unchanged, the letters would mean something else to Qt.
    EXPECT_EQ(cnpj.toInputMask(), QStringLiteral("NN.NNN.NNN/NNNN-00;_"));
    const EditMask month(QStringLiteral("99/9999;1;_"));
    EXPECT_EQ(month.valueFromText(QStringLiteral("07/1998")), QStringLiteral("07/1998"));
    EXPECT_EQ(month.formatText(QStringLiteral("07/1998")), QStringLiteral("07/1998"));
    const EditMask upper(QStringLiteral(">LL;0;_"));
    EXPECT_EQ(upper.formatText(QStringLiteral("sp")), QStringLiteral("SP"));
    EXPECT_EQ(upper.toInputMask(), QStringLiteral(">AA;_"));
}
