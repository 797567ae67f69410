#pragma once

#include <QByteArray>
#include <QSqlDatabase>
#include <QString>

// What the build-time tools share: failing loudly, reading files, running
// an SQL script, and putting a finished file in place in one rename.
namespace ToolSupport {

// Names the tool in every failure message.
void setToolName(const char *name);
[[noreturn]] void die(const QString &message);
QByteArray readFile(const QString &path);
// Statements end with ";" at the end of a line; lines starting "--" are comments.
void runScript(QSqlDatabase &db, const QString &script);
// Writes bytes next to path and renames them over it.
void writeFileAtomically(const QString &path, const QByteArray &bytes);
// Replaces path with the finished file at partial.
void putInPlace(const QString &partial, const QString &path);

}
