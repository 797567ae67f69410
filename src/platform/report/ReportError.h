#pragma once

#include "MessageError.h"

// A report could not be prepared, saved, loaded or exported; the message is
// for the user.
class ReportError : public MessageError
{
public:
    using MessageError::MessageError;
};
