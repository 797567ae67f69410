/*
 * Replaces forbidden characters, then cuts, then strips apostrophes: the cut can leave a new one
 * at the end.
 */
#include "SheetName.h"

namespace {
constexpr int MaxLength = 31;
const QString Forbidden = QStringLiteral("[]:*?/\\");
}

QString validSheetName(const QString &caption)
{
    QString name = caption;
    for (QChar &c : name)
        if (Forbidden.contains(c) || c.category() == QChar::Other_Control)
            c = QLatin1Char('_');
    // A cut inside a surrogate pair would leave half a character, so 30 units are kept then.
    if (name.size() > MaxLength)
        name.truncate(name.at(MaxLength - 1).isHighSurrogate() ? MaxLength - 1 : MaxLength);
    while (name.startsWith(QLatin1Char('\'')))
        name.remove(0, 1);
    while (name.endsWith(QLatin1Char('\'')))
        name.chop(1);
    if (name.trimmed().isEmpty())
        return QStringLiteral("Planilha1");
    return name;
}
