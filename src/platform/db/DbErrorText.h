#pragma once

#include "ServerAddress.h"

#include <QString>

class QSqlError;

// The engine's part of the texts of storage failures (text/FailureText.h
// joins them into the sentence the user reads), and what kind of refusal a
// failure was, read from the engine's code (SQLite's extended result code,
// the server's SQLSTATE), never from its English text.
namespace DbErrorText {

// The cause of an engine failure as a Portuguese phrase ("o disco está
// cheio"), from its result code; empty when the code says no more than
// "the statement failed".
QString engineCause(const QSqlError &error, Engine engine);
// The engine's own text.
QString engineDetail(const QSqlError &error);

// Another copy was in the way for longer than the engine waits: SQLite's
// file was being written, or on the server a row or lock was held by
// another transaction, or the server cancelled this one to settle a
// conflict with another. Trying again later may succeed.
bool isBusy(const QSqlError &error, Engine engine);

// The constraint of the schema a write broke.
enum class Constraint { None, Key, NotNull, ForeignKey, Check, Other };
Constraint violatedConstraint(const QSqlError &error, Engine engine);

}
