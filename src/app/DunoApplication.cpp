#include "DunoApplication.h"

#include "SilentAbort.h"
#include "db/DbError.h"
#include "interaction/Presenter.h"

bool ExecutarTratandoErros(const std::function<bool()> &trabalho)
{
    try {
        return trabalho();
    } catch (const SilentAbort &) {
        // The user has already been told; the operation just stops.
    } catch (const DbError &erro) {
        presenter().errorBox(erro.message());
    } catch (const std::exception &erro) {
        presenter().errorBox(QString::fromStdString(erro.what()));
    }
    return false;
}

bool DunoApplication::notify(QObject *receiver, QEvent *event)
{
    return ExecutarTratandoErros([&] { return QApplication::notify(receiver, event); });
}
