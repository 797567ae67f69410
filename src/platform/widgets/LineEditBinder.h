#pragma once

#include "FieldBinder.h"

class QLineEdit;

// A line edit bound to a field: the field's edit mask becomes the input
// mask, text fields limit the length, and the display format shows while
// the control does not have the focus.
class LineEditBinder : public FieldBinder
{
    Q_OBJECT
public:
    LineEditBinder(QLineEdit *edit, DataSource *source, const QString &fieldName);

protected:
    void display(Field *field) override;
    bool isDirty() const override;
    void store(Field &field) override;
    void setEditable(bool editable) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLineEdit *m_edit;
};
