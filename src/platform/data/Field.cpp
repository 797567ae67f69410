/*
 * Implements the field handle, which holds no value or definition itself: everything goes through
 * its dataset by field index. Reads therefore follow the dataset's current record, and writes pass
 * through setFieldValue, whichever setter is used.
 */
#include "Field.h"

#include "ClientDataSet.h"
#include "FieldFormat.h"

const FieldDef &Field::def() const
{
    return m_dataSet->fieldDef(m_index);
}

FieldDef &Field::mutableDef()
{
    return m_dataSet->mutableFieldDef(m_index);
}

QString Field::displayLabel() const
{
    return def().displayLabel.isEmpty() ? def().name : def().displayLabel;
}

int Field::displayWidth() const
{
    // A declared width wins. Otherwise text takes its size, with at least 1 so that a field of
    // unknown size keeps some width.
    if (def().displayWidth > 0)
        return def().displayWidth;
    switch (def().type) {
    case FieldType::String: return qMax(def().size, 1);
    case FieldType::Date: return 10;
    case FieldType::DateTime: return 18;
    case FieldType::Memo: return 10;
    default: return 10;
    }
}

Qt::Alignment Field::alignment() const
{
    // Empty flags mean no alignment was declared, so the type decides.
    if (def().alignment)
        return def().alignment;
    return isNumericType(def().type) ? Qt::AlignRight : Qt::AlignLeft;
}

ClientDataSet *Field::nestedDataSet() const
{
    return m_dataSet->nestedDetail(m_index);
}

void Field::setDisplayLabel(const QString &label) { mutableDef().displayLabel = label; }
void Field::setDisplayWidth(int width) { mutableDef().displayWidth = width; }
void Field::setVisible(bool visible) { mutableDef().visible = visible; }
void Field::setRequired(bool required) { mutableDef().required = required; }
void Field::setReadOnly(bool readOnly) { mutableDef().readOnly = readOnly; }
void Field::setAlignment(Qt::Alignment alignment) { mutableDef().alignment = alignment; }
void Field::setDisplayFormat(const QString &format) { mutableDef().displayFormat = format; }
void Field::setEditMask(const QString &mask) { mutableDef().editMask = mask; }

QVariant Field::value() const
{
    return m_dataSet->fieldValue(m_index);
}

QVariant Field::oldValue() const
{
    return m_dataSet->oldFieldValue(m_index);
}

QString Field::asString() const
{
    return valueToString(value(), def().type);
}

// Null reads as 0 here, as it does in asFloat, and as false in asBoolean; use isNull to tell them
// apart.
int Field::asInteger() const
{
    return value().toInt();
}

double Field::asFloat() const
{
    return value().toDouble();
}

bool Field::asBoolean() const
{
    return value().toBool();
}

QDate Field::asDate() const
{
    const QVariant v = value();
    return v.typeId() == QMetaType::QDateTime ? v.toDateTime().date() : v.toDate();
}

QDateTime Field::asDateTime() const
{
    const QVariant v = value();
    return v.typeId() == QMetaType::QDate ? dateTimeValue(v.toDate()) : v.toDateTime();
}

QString Field::displayText() const
{
    // The leading :: picks the free function; the member of the same name would hide it.
    return ::displayText(value(), def());
}

void Field::setValue(const QVariant &value)
{
    m_dataSet->setFieldValue(m_index, value);
}

void Field::setAsString(const QString &text)
{
    // The text is converted by the field's type before anything is stored, and the name is passed
    // along with it.
    m_dataSet->setFieldValue(m_index, stringToValue(text, def().type, def().name));
}
