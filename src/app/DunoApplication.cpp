/*
 * Delivers application events from inside ExecutarTratandoErros, passing on its result.
 */
#include "DunoApplication.h"

bool DunoApplication::notify(QObject *receiver, QEvent *event)
{
    return ExecutarTratandoErros([&] { return QApplication::notify(receiver, event); });
}
