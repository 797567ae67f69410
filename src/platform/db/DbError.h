#pragma once

#include "MessageError.h"

// A failure reported by the database engine, carrying the engine's own message.
class DbError : public MessageError
{
public:
    // Busy: another copy of the program was in the way (writing for longer
    // than the busy wait, or holding the file alone); trying again later
    // may succeed.
    enum class Cause { Other, Busy };

    explicit DbError(const QString &message, Cause cause = Cause::Other) : MessageError(message), m_cause(cause) {}
    bool busy() const { return m_cause == Cause::Busy; }

private:
    Cause m_cause;
};
