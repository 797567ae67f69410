/*
 * Shows a field's text in a plain text edit and writes it back, with the edit document's own
 * modified flag as the record of unsaved typing.
 */
#include "MemoBinder.h"

#include "data/Field.h"

#include <QPlainTextEdit>
#include <QSignalBlocker>

MemoBinder::MemoBinder(QPlainTextEdit *edit, DataSource *source, const QString &fieldName)
    : FieldBinder(edit, source, fieldName), m_edit(edit)
{
    refresh();
}

void MemoBinder::display(Field *field)
{
    // Keeps setPlainText from sending textChanged, which would look like typing.
    const QSignalBlocker blocker(m_edit);
    m_edit->setPlainText(field ? field->asString() : QString());
    m_edit->document()->setModified(false);
}

bool MemoBinder::isDirty() const
{
    return m_edit->document()->isModified();
}

void MemoBinder::store(Field &field)
{
    field.setAsString(m_edit->toPlainText());
    m_edit->document()->setModified(false);
}

void MemoBinder::setEditable(bool editable)
{
    m_edit->setReadOnly(!editable);
}
