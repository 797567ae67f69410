#pragma once

#include "MessageError.h"

// A misuse of a dataset or a value its field cannot take, with the message
// the platform reports (field names, values).
class DataSetError : public MessageError
{
public:
    using MessageError::MessageError;
};
