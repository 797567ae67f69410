#pragma once

#include "DbError.h"

// A connection to the server that could not be made, with what failed: the
// start-up asks for a password when the server wants one, and otherwise says
// what to do and ends.
class ServerLoginError : public DbError
{
public:
    enum class Reason {
        Unreachable,     // no server answers at the address
        NotAccepting,    // the server is starting or shutting down
        PasswordNeeded,  // the server asks for a password and none was found
        Authentication,  // the user or the password was refused
        DatabaseMissing, // the server has no database of that name
        TooOld,          // the server is older than the program needs
        Other,
    };

    ServerLoginError(const QString &message, Reason reason) : DbError(message), m_reason(reason) {}
    Reason reason() const { return m_reason; }
    // The user can do something about it by typing a user name and password.
    bool login() const { return m_reason == Reason::PasswordNeeded || m_reason == Reason::Authentication; }

private:
    Reason m_reason;
};
