#pragma once

#include "FieldBinder.h"

class QDateEdit;

// A date edit bound to a date field. An empty field shows as blank: the
// control's minimum date stands for "no date".
class DateEditBinder : public FieldBinder
{
    Q_OBJECT
public:
    DateEditBinder(QDateEdit *edit, DataSource *source, const QString &fieldName);

protected:
    void display(Field *field) override;
    bool isDirty() const override { return m_dirty; }
    void store(Field &field) override;
    void setEditable(bool editable) override;

private:
    QDateEdit *m_edit;
    bool m_dirty = false;
};
