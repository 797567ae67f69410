/*
 * Builds an icon from an SVG resource, checking first that it exists because QIcon reports no
 * error for a missing file.
 */
#include "Icones.h"

#include <QFile>
#include <QtGlobal>

namespace Icones {

QIcon icone(const QString &nome)
{
    const QString caminho = QStringLiteral(":/icones/%1.svg").arg(nome);
    if (!QFile::exists(caminho)) {
        qWarning("Ícone inexistente: \"%s\"", qUtf8Printable(nome));
        Q_ASSERT_X(false, "Icones::icone", "nome de ícone inexistente");
        return {};
    }
    return QIcon(caminho);
}

}
