/*
 * Each choice keeps its value as item data in the combo box. display() searches that data for the
 * field's value, and store() writes back the data of the selected item. A pick by the user sets
 * m_dirty, and both methods clear it.
 */
#include "ComboBinder.h"

#include "data/Field.h"
#include "data/RowOrder.h"

#include <QComboBox>
#include <QSignalBlocker>

ComboBinder::ComboBinder(QComboBox *combo, DataSource *source, const QString &fieldName)
    : FieldBinder(combo, source, fieldName), m_combo(combo)
{
    // Only what the user picks marks the control changed.
    connect(combo, &QComboBox::activated, this, [this] { m_dirty = true; });
}

ComboBinder::ComboBinder(QComboBox *combo, DataSource *source, const QString &fieldName, const QStringList &texts,
                         const QVariantList &values)
    : ComboBinder(combo, source, fieldName)
{
    // Also does the first refresh(), which the delegated constructor leaves out.
    setChoices(texts, values);
}

void ComboBinder::setChoices(const QStringList &texts, const QVariantList &values)
{
    {
        const QSignalBlocker blocker(m_combo);
        m_combo->clear();
        for (int i = 0; i < texts.size(); ++i)
            m_combo->addItem(texts.at(i), i < values.size() ? values.at(i) : QVariant(texts.at(i)));
    }
    // clear() dropped the selection, so the field's value is looked up among the new items.
    refresh();
}

void ComboBinder::display(Field *field)
{
    const QSignalBlocker blocker(m_combo);
    // Stays at -1, which selects nothing, for a null field or a value not among the choices.
    int index = -1;
    if (field && !field->isNull())
        for (int i = 0; i < m_combo->count() && index < 0; ++i)
            if (compareValues(m_combo->itemData(i), field->value(), field->dataType(), false) == 0)
                index = i;
    m_combo->setCurrentIndex(index);
    m_dirty = false;
}

void ComboBinder::store(Field &field)
{
    field.setValue(m_combo->currentIndex() < 0 ? QVariant() : m_combo->currentData());
    m_dirty = false;
}
