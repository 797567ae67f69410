/*
 * Checks the button whose value equals the field's and, on store, writes the checked button's
 * value back. m_dirty links the two: a click sets it, display and store clear it.
 */
#include "RadioGroupBinder.h"

#include "data/Field.h"
#include "data/RowOrder.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QSignalBlocker>

RadioGroupBinder::RadioGroupBinder(QWidget *box, const QList<QPair<QAbstractButton *, QVariant>> &buttons,
                                   DataSource *source, const QString &fieldName)
    : FieldBinder(box, source, fieldName), m_group(new QButtonGroup(this)), m_buttons(buttons)
{
    for (const auto &[button, value] : buttons) {
        m_group->addButton(button);
        watchFocus(button);
    }
    // buttonClicked comes from clicks and not from setChecked, so display does not mark the group
    // dirty.
    connect(m_group, &QButtonGroup::buttonClicked, this, [this] { m_dirty = true; });
    refresh();
}

void RadioGroupBinder::display(Field *field)
{
    // An exclusive group cannot clear its last button; lift that meanwhile.
    m_group->setExclusive(false);
    for (const auto &[button, value] : m_buttons) {
        const QSignalBlocker blocker(button);
        button->setChecked(field && !field->isNull()
                           && compareValues(value, field->value(), field->dataType(), false) == 0);
    }
    m_group->setExclusive(true);
    m_dirty = false;
}

void RadioGroupBinder::store(Field &field)
{
    // Stays an invalid QVariant when no button is checked, and that is what the field then
    // receives.
    QVariant chosen;
    for (const auto &[button, value] : m_buttons)
        if (button->isChecked())
            chosen = value;
    field.setValue(chosen);
    m_dirty = false;
}
