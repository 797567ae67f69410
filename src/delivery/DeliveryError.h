#pragma once

#include "MessageError.h"

// A failure of the delivery engines with the message the user is to read;
// it reaches the program's general error display unless a caller handles it.
class DeliveryError : public MessageError
{
public:
    using MessageError::MessageError;
};
