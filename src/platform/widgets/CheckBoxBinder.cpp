/*
 * Shows a field as a check mark and stores the mark as one of two texts. A click sets m_dirty;
 * display() and store() clear it.
 */
#include "CheckBoxBinder.h"

#include "data/Field.h"

#include <QCheckBox>
#include <QSignalBlocker>

CheckBoxBinder::CheckBoxBinder(QCheckBox *box, DataSource *source, const QString &fieldName,
                               const QString &checkedValue, const QString &uncheckedValue)
    : FieldBinder(box, source, fieldName), m_box(box), m_checked(checkedValue), m_unchecked(uncheckedValue)
{
    connect(box, &QCheckBox::clicked, this, [this] { m_dirty = true; });
    refresh();
}

void CheckBoxBinder::display(Field *field)
{
    const QSignalBlocker blocker(m_box);
    // With "S" as the checked value, "s" checks the box too; a missing field clears it.
    m_box->setChecked(field && field->asString().compare(m_checked, Qt::CaseInsensitive) == 0);
    m_dirty = false;
}

void CheckBoxBinder::store(Field &field)
{
    field.setValue(m_box->isChecked() ? m_checked : m_unchecked);
    m_dirty = false;
}
