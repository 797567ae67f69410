#pragma once

#include "MessageError.h"

// A spreadsheet that could not be written, with the message for the user.
class SpreadsheetError : public MessageError
{
public:
    using MessageError::MessageError;
};
