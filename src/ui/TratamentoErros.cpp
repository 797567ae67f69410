/*
 * Runs work behind one catch point, so that the presenter hears of an action's end whether its
 * handler finished, stopped silently or failed with a standard exception.
 */
#include "TratamentoErros.h"

#include "SilentAbort.h"
#include "MessageError.h"
#include "interaction/Presenter.h"

#include <QString>
#include <exception>

bool ExecutarTratandoErros(const std::function<bool()> &trabalho)
{
    try {
        return trabalho();
    } catch (const SilentAbort &) {
        // The user has already been told; the operation just stops.
    } catch (const std::exception &erro) {
        presenter().errorBox(errorMessage(erro));
    }
    return false;
}

void ExecutarAcao(const std::function<void()> &tratador)
{
    ExecutarTratandoErros([&] {
        tratador();
        return true;
    });
    presenter().actionEnded();
}
