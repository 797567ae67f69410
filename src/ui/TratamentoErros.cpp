#include "TratamentoErros.h"

#include "SilentAbort.h"
#include "db/DbError.h"
#include "interaction/Presenter.h"

#include <QString>
#include <exception>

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

void ExecutarAcao(const std::function<void()> &tratador)
{
    ExecutarTratandoErros([&] {
        tratador();
        return true;
    });
}
