#pragma once

#include "FieldDef.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>

class ClientDataSet;

// A light handle on one field of a dataset: reads and writes the value of
// the current record (the edit buffer while editing). Owned by its dataset.
class Field
{
public:
    Field(const Field &) = delete;
    Field &operator=(const Field &) = delete;

    ClientDataSet &dataSet() const { return *m_dataSet; }
    int index() const { return m_index; }
    const FieldDef &def() const;
    const QString &fieldName() const { return def().name; }
    FieldType dataType() const { return def().type; }
    FieldKind kind() const { return def().kind; }
    int size() const { return def().size; }
    QString displayLabel() const;
    int displayWidth() const;
    bool isVisible() const { return def().visible; }
    bool isRequired() const { return def().required; }
    bool isReadOnly() const { return def().readOnly; }
    Qt::Alignment alignment() const;
    const QString &displayFormat() const { return def().displayFormat; }
    const QString &editMask() const { return def().editMask; }
    // The detail dataset of a nested field.
    ClientDataSet *nestedDataSet() const;

    void setDisplayLabel(const QString &label);
    void setDisplayWidth(int width);
    void setVisible(bool visible);
    void setRequired(bool required);
    void setReadOnly(bool readOnly);
    void setAlignment(Qt::Alignment alignment);
    void setDisplayFormat(const QString &format);
    void setEditMask(const QString &mask);

    QVariant value() const;
    // The value the record had when it was loaded (null for a new record).
    QVariant oldValue() const;
    bool isNull() const { return value().isNull(); }
    QString asString() const;
    int asInteger() const;
    double asFloat() const;
    bool asBoolean() const;
    QDate asDate() const;
    QDateTime asDateTime() const;
    // The text a grid shows: display format, edit mask, fixed date form.
    QString displayText() const;

    // Setters need the dataset in edit or insert state (or calculating, for
    // calculated fields); they throw DataSetError otherwise or when the
    // value does not fit the field.
    void setValue(const QVariant &value);
    void setAsString(const QString &text);
    void setAsInteger(int value) { setValue(value); }
    void setAsFloat(double value) { setValue(value); }
    void setAsBoolean(bool value) { setValue(value); }
    void setAsDateTime(const QDateTime &value) { setValue(value); }
    void clear() { setValue(QVariant()); }

private:
    friend class ClientDataSet;
    Field(ClientDataSet *dataSet, int index) : m_dataSet(dataSet), m_index(index) {}
    FieldDef &mutableDef();

    ClientDataSet *m_dataSet;
    int m_index;
};
