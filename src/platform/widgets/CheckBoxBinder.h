#pragma once

#include "FieldBinder.h"

class QCheckBox;

// A check box bound to a flag field: checked stores "S", clear stores "N".
class CheckBoxBinder : public FieldBinder
{
    Q_OBJECT
public:
    CheckBoxBinder(QCheckBox *box, DataSource *source, const QString &fieldName,
                   const QString &checkedValue = QStringLiteral("S"),
                   const QString &uncheckedValue = QStringLiteral("N"));

protected:
    void display(Field *field) override;
    bool isDirty() const override { return m_dirty; }
    void store(Field &field) override;

private:
    QCheckBox *m_box;
    QString m_checked, m_unchecked;
    bool m_dirty = false;
};
