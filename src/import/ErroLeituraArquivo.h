#pragma once

#include "MessageError.h"

// The import file could not be read to its end: a read failure, or the file
// changed or vanished while it was read. The message names the line.
class ErroLeituraArquivo : public MessageError
{
public:
    using MessageError::MessageError;
};
