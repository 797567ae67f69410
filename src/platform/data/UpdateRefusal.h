#pragma once

#include "ClientDataSet.h"
#include "db/ServerAddress.h"

#include <QString>

class QSqlError;

// Why the engine refused to write a record, in the words the user reads.
struct UpdateRefusal
{
    UpdateErrorKind kind;
    QString message;
};

// Classifies a failed insert, update or delete by the engine's code (see
// DbErrorText), never by its English text. A unique or primary key is a key
// violation, told as "Key violation." (the detail window translates it);
// the other failures are Portuguese sentences with the engine's own text
// kept after them as a detail.
UpdateRefusal updateRefusal(const QSqlError &error, UpdateKind kind, Engine engine);

// An update or delete that found no row: "Record not found or changed by
// another user".
QString notFoundMessage();
// "Key violation.", as the detail window recognises it.
QString keyViolationMessage();
