#pragma once

#include "MessageError.h"

// A failure reported by the database engine, carrying the engine's own message.
class DbError : public MessageError
{
public:
    using MessageError::MessageError;
};
