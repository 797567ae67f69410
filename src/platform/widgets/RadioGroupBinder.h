#pragma once

#include "FieldBinder.h"

#include <QList>
#include <QPair>
#include <QVariant>

class QAbstractButton;
class QButtonGroup;

// A group of radio buttons bound to a field: each button stands for a value.
class RadioGroupBinder : public FieldBinder
{
    Q_OBJECT
public:
    RadioGroupBinder(QWidget *box, const QList<QPair<QAbstractButton *, QVariant>> &buttons, DataSource *source,
                     const QString &fieldName);

protected:
    void display(Field *field) override;
    bool isDirty() const override { return m_dirty; }
    void store(Field &field) override;

private:
    QButtonGroup *m_group;
    QList<QPair<QAbstractButton *, QVariant>> m_buttons;
    bool m_dirty = false;
};
