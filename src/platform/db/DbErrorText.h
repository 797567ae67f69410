#pragma once

#include <QString>

class QSqlError;

// Texts of storage failures for the user: a Portuguese sentence that names
// the cause, with the engine's or the system's own text kept after it as a
// detail for whoever supports the installation.
namespace DbErrorText {

QString withDetail(const QString &sentence, const QString &detail);

// The cause of an engine failure as a Portuguese phrase ("o disco está
// cheio"), from its result code; empty when the code says no more than
// "the statement failed".
QString engineCause(const QSqlError &error);
// The engine's own text.
QString engineDetail(const QSqlError &error);

// The cause of a failed system call, from its errno value.
QString systemCause(int errorNumber);
// The system's own text for the errno value.
QString systemDetail(int errorNumber);

// sentence + ": " + cause + "." when there is a cause, sentence + "." when not.
QString joinCause(const QString &sentence, const QString &cause);

}
