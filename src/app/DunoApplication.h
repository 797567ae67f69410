#pragma once

#include <QApplication>
#include <functional>

// The application object: an error that no window handled reaches the
// program's general error display here, with its own message.
class DunoApplication : public QApplication
{
public:
    using QApplication::QApplication;
    bool notify(QObject *receiver, QEvent *event) override;
};

// Runs the work; an error that escapes it is shown in the standard error
// box with its own message, and a silent abort just ends it. False when
// the work did not complete.
bool ExecutarTratandoErros(const std::function<bool()> &trabalho);
