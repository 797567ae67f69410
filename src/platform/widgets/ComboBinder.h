#pragma once

#include "FieldBinder.h"

#include <QStringList>
#include <QVariantList>

class QComboBox;

// A drop-down list of fixed choices bound to a field: each text stands for
// a value (the text itself when no values are given).
class ComboBinder : public FieldBinder
{
    Q_OBJECT
public:
    ComboBinder(QComboBox *combo, DataSource *source, const QString &fieldName, const QStringList &texts,
                const QVariantList &values = {});

protected:
    ComboBinder(QComboBox *combo, DataSource *source, const QString &fieldName);
    void display(Field *field) override;
    bool isDirty() const override { return m_dirty; }
    void store(Field &field) override;
    // Replaces the choices, keeping the field's value shown.
    void setChoices(const QStringList &texts, const QVariantList &values);

    QComboBox *m_combo;

private:
    bool m_dirty = false;
};
