#pragma once

#include <QString>

// Texts of failures for the user: a Portuguese sentence naming the cause,
// with the system's or the engine's own words kept after it, on a line of
// their own, for whoever supports the installation.
namespace FailureText {

// sentence + "\nDetalhe: " + detail; the sentence alone without a detail.
QString withDetail(const QString &sentence, const QString &detail);

// sentence + ": " + cause + "." when there is a cause, sentence + "." when not.
QString joinCause(const QString &sentence, const QString &cause);

// The cause of a failed system call as a Portuguese phrase ("não há espaço
// livre no disco"), from its errno value; given the path it was called on,
// a missing folder is named.
QString systemCause(int errorNumber, const QString &path = QString());
// The system's own text for the errno value.
QString systemDetail(int errorNumber);

}
