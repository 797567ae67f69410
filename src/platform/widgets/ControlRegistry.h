#pragma once

#include <QString>

class ClientDataSet;
class QWidget;

// Which control shows each field of a dataset, so that a failed rule can
// put the cursor on it. Binders register their controls; a control leaves
// the registry when it is destroyed.
class ControlRegistry
{
public:
    static void registerControl(const ClientDataSet &dataSet, const QString &fieldName, QWidget *control);
    static void unregisterControl(QWidget *control);
    static QWidget *controlFor(const ClientDataSet &dataSet, const QString &fieldName);
    // Brings the control's tab page forward and gives it the focus; false
    // when no control shows the field or it cannot take the focus.
    static bool focusControl(const ClientDataSet &dataSet, const QString &fieldName);
};
