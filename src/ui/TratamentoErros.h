#pragma once

#include <functional>

// The program's general error display: runs the work; an error that escapes
// it is shown in the standard error box with its own message, and a silent
// abort just ends it. False when the work did not complete.
bool ExecutarTratandoErros(const std::function<bool()> &trabalho);

// Runs a window action's handler. Its errors end here, at the general error
// display: none may cross the toolkit's own code on its way up, which cannot
// unwind them cleanly. Then the presenter hears that the action has ended.
void ExecutarAcao(const std::function<void()> &tratador);
