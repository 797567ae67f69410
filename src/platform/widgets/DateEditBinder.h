#pragma once

#include "FieldBinder.h"

class QLineEdit;

// A line edit holding a date typed as DD/MM/YYYY (its mask "99/99/9999"),
// bound to a date field. A blank edit is a field without a date; a date that
// is incomplete or not in the calendar (31/02/1995) is refused where it was
// typed: nothing is written, and the cursor stays to correct it.
class DateEditBinder : public FieldBinder
{
    Q_OBJECT
public:
    DateEditBinder(QLineEdit *edit, DataSource *source, const QString &fieldName);

    static inline const QString Format = QStringLiteral("dd/MM/yyyy");

protected:
    void display(Field *field) override;
    bool isDirty() const override { return m_dirty; }
    QString refusal() const override;
    void store(Field &field) override;
    void setEditable(bool editable) override;

private:
    bool blank() const;
    QDate typedDate() const;

    QLineEdit *m_edit;
    bool m_dirty = false;
};
