#pragma once

#include "FieldDef.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

// The fixed text forms of field values. The program runs with "," as the
// decimal separator and "." for thousands, dates as dd/mm/yyyy, whatever the
// desktop's locale says; the database keeps dates as ISO text.

// The value in the field's own type (QString, int, double, bool, QDate,
// QDateTime), or null; an empty text is null. Throws DataSetError when the
// value does not fit the type.
QVariant coerceValue(const QVariant &value, FieldType type, const QString &fieldName);

// What Field::asString gives and Field::setAsString reads.
QString valueToString(const QVariant &value, FieldType type);
QVariant stringToValue(const QString &text, FieldType type, const QString &fieldName);

// FormatFloat-style masks: "0" and "#" digits, "." decimal point, ","
// thousands, up to three sections "positive;negative;zero", quoted literals.
QString formatFloat(double value, const QString &format);
// d dd m mm yy yyyy h hh n nn s ss, other characters and quoted text as written.
QString formatDateTime(const QDateTime &value, const QString &format);

// The text a grid or a read-only control shows for the value.
QString displayText(const QVariant &value, const FieldDef &def);

// Date-time fields hold the time a clock showed, without a time zone (as a
// QDateTime in UTC); dates are QDates. Now, and a date at a time, in that form.
QDateTime currentDateTimeValue();
QDateTime dateTimeValue(const QDate &date, const QTime &time = QTime(0, 0));

// Values as the database stores them, and back.
QVariant toSqlValue(const QVariant &value, FieldType type);
QVariant fromSqlValue(const QVariant &value, FieldType type, const QString &fieldName);
