#pragma once

#include <QString>

class QSqlError;

// The engine's part of the texts of storage failures (text/FailureText.h
// joins them into the sentence the user reads).
namespace DbErrorText {

// The cause of an engine failure as a Portuguese phrase ("o disco está
// cheio"), from its result code; empty when the code says no more than
// "the statement failed".
QString engineCause(const QSqlError &error);
// The engine's own text.
QString engineDetail(const QSqlError &error);

}
