#pragma once

#include <exception>

// Cancels the operation in progress without any further message: the user
// has already been told why (or chose to stop). The action layer of each
// window catches it and does nothing more.
class SilentAbort : public std::exception
{
public:
    const char *what() const noexcept override { return "operation aborted"; }
};
