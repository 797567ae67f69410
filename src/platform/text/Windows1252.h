#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The single-byte code page of every text file the program reads or writes.
// Characters it cannot represent are written as "?".
namespace Windows1252 {
QString decode(QByteArrayView bytes);
QByteArray encode(const QString &text);

// Splits on CR LF, LF or a lone CR; a final line end does not add an empty line.
QStringList splitLines(const QString &text);
// Each line followed by CR LF.
QByteArray encodeLines(const QStringList &lines);
}
