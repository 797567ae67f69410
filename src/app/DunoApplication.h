#pragma once

#include "TratamentoErros.h"

#include <QApplication>

// The application object: an error that no window handled reaches the
// program's general error display here, with its own message (the last
// resort: window actions end their errors themselves).
class DunoApplication : public QApplication
{
public:
    using QApplication::QApplication;
    bool notify(QObject *receiver, QEvent *event) override;
};
