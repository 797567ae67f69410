#pragma once

#include "ServerAddress.h"
#include "ServerLoginError.h"

// Why a connection to the server failed, found out with libpq's own answers
// rather than from the words of its message, which the server writes in its
// own language: whether anything answers at the address, whether the server
// wanted a password or refused the one given, and whether the same login
// gets into the server's maintenance database when it does not get into
// this one.
namespace ServerProbe {

// The failure of a connection with these details, as the user reads it;
// detail is the driver's text, kept after the sentence.
ServerLoginError diagnose(const ServerAddress &address, const QString &password, const QString &detail);

}
