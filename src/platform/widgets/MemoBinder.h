/*
 * Declares a binder that keeps no text or dirty flag of its own, only a pointer to the edit it
 * works on.
 */
#pragma once

#include "FieldBinder.h"

class QPlainTextEdit;

// A multi-line text bound to a long-text field.
class MemoBinder : public FieldBinder
{
    Q_OBJECT
public:
    MemoBinder(QPlainTextEdit *edit, DataSource *source, const QString &fieldName);

protected:
    void display(Field *field) override;
    bool isDirty() const override;
    void store(Field &field) override;
    void setEditable(bool editable) override;

private:
    QPlainTextEdit *m_edit;
};
