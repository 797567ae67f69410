/*
 * Binds a line edit to a field, with QLineEdit's own modified flag as the dirty state. display()
 * picks the plain or the formatted text by focus, eventFilter() swaps them as the focus comes and
 * goes, and store() turns masked text back into a value.
 */
#include "LineEditBinder.h"

#include "data/EditMask.h"
#include "data/Field.h"

#include <QEvent>
#include <QLineEdit>
#include <QSignalBlocker>

LineEditBinder::LineEditBinder(QLineEdit *edit, DataSource *source, const QString &fieldName)
    : FieldBinder(edit, source, fieldName), m_edit(edit)
{
    refresh();
}

void LineEditBinder::display(Field *field)
{
    const QSignalBlocker blocker(m_edit);
    if (!field) {
        m_edit->setInputMask(QString());
        m_edit->clear();
        m_edit->setModified(false);
        return;
    }
    // The mask is set before the text so that setText() lays the value out under it.
    const EditMask mask(field->editMask());
    m_edit->setInputMask(mask.isEmpty() ? QString() : mask.toInputMask());
    // The limit applies only without a mask, because a mask fixes the length itself.
    if (field->dataType() == FieldType::String && field->size() > 0 && mask.isEmpty())
        m_edit->setMaxLength(field->size());
    const bool showFormatted = !m_edit->hasFocus() && !field->displayFormat().isEmpty();
    m_edit->setText(showFormatted ? field->displayText() : field->asString());
    m_edit->setModified(false);
}

bool LineEditBinder::isDirty() const
{
    return m_edit->isModified();
}

void LineEditBinder::store(Field &field)
{
    const EditMask mask(field.editMask());
    // displayText() keeps the mask's blank positions, which text() drops, so valueFromText() sees
    // each character in its place.
    const QString text = mask.isEmpty() ? m_edit->text() : mask.valueFromText(m_edit->displayText());
    field.setAsString(text);
    m_edit->setModified(false);
}

void LineEditBinder::setEditable(bool editable)
{
    m_edit->setReadOnly(!editable);
}

bool LineEditBinder::eventFilter(QObject *watched, QEvent *event)
{
    // Formatted while resting, plain while being typed in.
    if (event->type() == QEvent::FocusIn && !m_edit->isModified())
        if (Field *f = field(); f && !f->displayFormat().isEmpty()) {
            const QSignalBlocker blocker(m_edit);
            m_edit->setText(f->asString());
        }
    // On focus loss the base class commits here, before the test below. A refused value leaves the
    // edit modified, so it stays as typed and is not covered by the formatted text.
    const bool handled = FieldBinder::eventFilter(watched, event);
    if (event->type() == QEvent::FocusOut && !m_edit->isModified())
        if (Field *f = field(); f && !f->displayFormat().isEmpty() && !m_edit->hasFocus()) {
            const QSignalBlocker blocker(m_edit);
            m_edit->setText(f->displayText());
        }
    return handled;
}
