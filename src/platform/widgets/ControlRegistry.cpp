/*
 * Keeps one process-wide hash from a dataset and field name to the widget that shows the field.
 * Registering a widget also arranges its removal when it is destroyed, and focusing a field looks
 * its widget up here and raises the tab pages around it first.
 */
#include "ControlRegistry.h"

#include <QHash>
#include <QPointer>
#include <QStackedWidget>
#include <QTabWidget>
#include <QWidget>

namespace {

using Key = QPair<const ClientDataSet *, QString>;

QHash<Key, QPointer<QWidget>> &controls()
{
    static QHash<Key, QPointer<QWidget>> map;
    return map;
}

Key keyOf(const ClientDataSet &dataSet, const QString &fieldName)
{
    // The dataset counts by its address and the name without regard to case, so "Nome" and "NOME"
    // share one entry.
    return {&dataSet, fieldName.toUpper()};
}

} // namespace

void ControlRegistry::registerControl(const ClientDataSet &dataSet, const QString &fieldName, QWidget *control)
{
    controls().insert(keyOf(dataSet, fieldName), control);
    QObject::connect(control, &QObject::destroyed, control, [control] { unregisterControl(control); });
}

void ControlRegistry::unregisterControl(QWidget *control)
{
    auto &map = controls();
    for (auto it = map.begin(); it != map.end();) {
        // Qt clears QPointers before it emits destroyed, so a dying widget's entry is found by
        // being null, not by the comparison.
        if (it.value().isNull() || it.value() == control)
            it = map.erase(it);
        else
            ++it;
    }
}

QWidget *ControlRegistry::controlFor(const ClientDataSet &dataSet, const QString &fieldName)
{
    return controls().value(keyOf(dataSet, fieldName)).data();
}

bool ControlRegistry::focusControl(const ClientDataSet &dataSet, const QString &fieldName)
{
    QWidget *control = controlFor(dataSet, fieldName);
    if (!control || !control->isEnabled())
        return false;
    // A control on a hidden tab page: show its page first.
    for (QWidget *w = control; w && w->parentWidget(); w = w->parentWidget()) {
        // QTabWidget keeps its pages in an inner QStackedWidget, so a page's grandparent is the
        // tab widget. Climbing to the top raises nested tabs as well.
        auto *stack = qobject_cast<QStackedWidget *>(w->parentWidget());
        if (auto *tabs = stack ? qobject_cast<QTabWidget *>(stack->parentWidget()) : nullptr)
            tabs->setCurrentWidget(w);
    }
    control->setFocus(Qt::OtherFocusReason);
    return true;
}
