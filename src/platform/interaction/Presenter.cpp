/*
 * Holds the process-wide presenter pointer without owning it; asking while it is null throws.
 */
#include "Presenter.h"

#include <stdexcept>

namespace {
Presenter *installed = nullptr;
}

void setPresenter(Presenter *p)
{
    installed = p;
}

Presenter &presenter()
{
    if (!installed)
        throw std::logic_error("no presenter installed");
    return *installed;
}
