/*
 * Carries values between a control and its field in both directions. Signals from the source lead
 * to refresh(), which displays the field and sets whether it can be edited. Losing the focus or
 * posting the record leads to commit(), which gives the subclass a chance to refuse and then to
 * store. m_writing keeps the signals raised by a write from starting a refresh in the middle of
 * it. Derived constructors make the first refresh() call themselves.
 */
#include "FieldBinder.h"

#include "ControlRegistry.h"
#include "SilentAbort.h"
#include "data/DataSource.h"
#include "interaction/MyMessageDlg.h"
#include "interaction/Presenter.h"

#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QScopedValueRollback>
#include <QWidget>

FieldBinder::FieldBinder(QWidget *control, DataSource *source, const QString &fieldName)
    : QObject(control), m_control(control), m_source(source), m_fieldName(fieldName)
{
    control->installEventFilter(this);
    connect(source, &DataSource::dataSetChanged, this, &FieldBinder::refresh);
    connect(source, &DataSource::dataSetScrolled, this, &FieldBinder::refresh);
    connect(source, &DataSource::stateChanged, this, &FieldBinder::refresh);
    connect(source, &DataSource::recordChanged, this, [this](const Field *changed) {
        if (changed == field())
            refresh();
    });
    // Posting can happen while the control still has the focus, so the pending value is written
    // from here. Exceptions from commit() pass on to whoever posts.
    source->addUpdateRecordHandler(this, [this] { commit(); });
}

Field *FieldBinder::field() const
{
    ClientDataSet *ds = m_source->dataSet();
    // Looked up on each call, so no field pointer outlives the closing or replacement of the
    // dataset.
    return ds && ds->isActive() ? ds->findField(m_fieldName) : nullptr;
}

void FieldBinder::setEditable(bool editable)
{
    m_control->setEnabled(editable);
}

void FieldBinder::refresh()
{
    // Our own write (putting the dataset in edit, storing the value) must
    // not show the field over what the user typed.
    if (!m_control || m_writing)
        return;
    Field *f = field();
    // Registration waits until the field exists, since the dataset is reached through it. The flag
    // keeps later refreshes from registering, and connecting to destroyed, again.
    if (f && !m_registeredFor) {
        ControlRegistry::registerControl(f->dataSet(), m_fieldName, m_control);
        m_registeredFor = true;
    }
    display(f);
    setEditable(canEdit());
}

bool FieldBinder::canEdit() const
{
    const Field *f = field();
    // The lock overrides everything else, and fields of any kind but Data are display only.
    return !m_locked && f && !f->isReadOnly() && !f->dataSet().isReadOnly() && f->kind() == FieldKind::Data;
}

void FieldBinder::setLocked(bool locked)
{
    m_locked = locked;
    if (m_control)
        setEditable(canEdit());
}

bool FieldBinder::refuse()
{
    if (m_writing || !field() || !isDirty())
        return false;
    const QString why = refusal();
    if (why.isEmpty())
        return false;
    MyMessageDlg(why, MsgDlgType::Error, MsgDlgBtn::Ok);
    m_control->setFocus(Qt::OtherFocusReason);
    return true;
}

void FieldBinder::commit()
{
    Field *f = field();
    if (m_writing || !f || !isDirty())
        return;
    // Posting the record with a refused value stops the post.
    if (refuse())
        throw SilentAbort();
    {
        // The rollback restores the flag even when edit() or store() throws. Its block must close
        // before refresh(), which returns at once while the flag is set.
        QScopedValueRollback<bool> writing(m_writing, true);
        ClientDataSet &ds = f->dataSet();
        // edit() is called only from Browse, so a record already being edited or inserted keeps
        // its state.
        if (ds.state() == DataSetState::Browse)
            ds.edit();
        store(*f);
    }
    refresh();
}

void FieldBinder::commitOnFocusLoss()
{
    if (refuse())
        return;
    try {
        commit();
    } catch (const SilentAbort &) {
        // An abort carries no message, so the field's own value replaces what was typed, unlike
        // the error case below.
        refresh();
    } catch (const DataSetError &e) {
        // The value stays in the control for the user to correct.
        presenter().errorBox(e.message());
        m_control->setFocus(Qt::OtherFocusReason);
    }
}

void FieldBinder::watchFocus(QWidget *widget)
{
    widget->installEventFilter(this);
}

bool FieldBinder::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusOut && qobject_cast<QWidget *>(watched)
        && static_cast<QFocusEvent *>(event)->reason() != Qt::PopupFocusReason) {
        // Focus moving inside the control (a combo's popup) or to a popup
        // of its own (a date's calendar) is not a loss.
        const QWidget *now = QApplication::focusWidget();
        // Having no focus widget at all, as when the user switches to another application, also
        // counts as a loss and commits.
        if (!now || (now != m_control && !m_control->isAncestorOf(now)))
            commitOnFocusLoss();
    }
    return QObject::eventFilter(watched, event);
}
