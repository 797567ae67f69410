#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <QString>

class ClientDataSet;
class DataSource;
class Field;

// Keeps one control in step with one field of a data source: shows the
// field's value whenever the record, the data or the state changes, and
// writes what the user changed when the control loses the focus or the
// record is posted. Writing never comes back to the control that wrote.
// A binder is a child of its control and goes with it.
class FieldBinder : public QObject
{
    Q_OBJECT
public:
    FieldBinder(QWidget *control, DataSource *source, const QString &fieldName);

    QWidget *control() const { return m_control; }
    // Null while the dataset is closed or has no such field.
    Field *field() const;
    QString fieldName() const { return m_fieldName; }
    // Keeps the control from changing the field whatever the field and the
    // dataset allow (the window's own rule); false gives it back to them.
    void setLocked(bool locked);
    bool isLocked() const { return m_locked; }

protected:
    // Shows the field's value (null field: empty control); clears dirty.
    virtual void display(Field *field) = 0;
    // The user changed the control since it was last displayed.
    virtual bool isDirty() const = 0;
    // Why what the user typed cannot be written (a date that does not
    // exist, say); empty when it can. A refused value is not written: the
    // user is told, and the cursor stays in the control with what was typed.
    virtual QString refusal() const { return {}; }
    // Writes the control's value into the field, which is being edited.
    virtual void store(Field &field) = 0;
    // Read-only or writable as the field and dataset allow.
    virtual void setEditable(bool editable);

    // Writes a pending change now; errors go to the caller.
    void commit();
    // Re-shows the field (after a write or when the data changed).
    void refresh();
    // Watches another widget's focus as well (radio buttons of a group).
    void watchFocus(QWidget *widget);
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void commitOnFocusLoss();
    // Tells why a pending change is refused and puts the cursor back; false
    // when there is nothing to refuse.
    bool refuse();
    bool canEdit() const;

    QPointer<QWidget> m_control;
    DataSource *m_source;
    QString m_fieldName;
    bool m_writing = false;
    bool m_registeredFor = false;
    bool m_locked = false;
};
