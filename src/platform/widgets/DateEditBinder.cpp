#include "DateEditBinder.h"

#include "data/Field.h"
#include "data/FieldFormat.h"

#include <QDateEdit>
#include <QSignalBlocker>

DateEditBinder::DateEditBinder(QDateEdit *edit, DataSource *source, const QString &fieldName)
    : FieldBinder(edit, source, fieldName), m_edit(edit)
{
    edit->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    edit->setMinimumDate(QDate(1752, 9, 14));
    edit->setSpecialValueText(QStringLiteral(" "));
    connect(edit, &QDateEdit::dateChanged, this, [this] { m_dirty = true; });
    refresh();
}

void DateEditBinder::display(Field *field)
{
    const QSignalBlocker blocker(m_edit);
    const QDate date = field ? field->asDate() : QDate();
    m_edit->setDate(date.isValid() ? date : m_edit->minimumDate());
    m_dirty = false;
}

void DateEditBinder::store(Field &field)
{
    const QDate date = m_edit->date();
    if (date == m_edit->minimumDate())
        field.clear();
    else if (field.dataType() == FieldType::DateTime)
        field.setValue(dateTimeValue(date, field.isNull() ? QTime(0, 0) : field.asDateTime().time()));
    else
        field.setValue(date);
    m_dirty = false;
}

void DateEditBinder::setEditable(bool editable)
{
    m_edit->setReadOnly(!editable);
}
