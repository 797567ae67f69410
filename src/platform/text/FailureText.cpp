/*
 * A message is built in steps: systemCause() turns errno into a phrase, joinCause() adds it to the
 * sentence with the full stop, and withDetail() puts the technical text on a second line. A
 * sentence for joinCause() therefore comes without its full stop, while one for withDetail()
 * already has it.
 */
#include "FailureText.h"

#include <QFileInfo>
#include <cerrno>
#include <cstring>

namespace FailureText {

QString withDetail(const QString &sentence, const QString &detail)
{
    // A detail made only of blanks counts as none, so no empty "Detalhe:" line appears.
    if (detail.trimmed().isEmpty())
        return sentence;
    return sentence + QStringLiteral("\nDetalhe: ") + detail.trimmed();
}

QString joinCause(const QString &sentence, const QString &cause)
{
    return cause.isEmpty() ? sentence + QLatin1Char('.') : sentence + QStringLiteral(": ") + cause + QLatin1Char('.');
}

QString systemCause(int errorNumber, const QString &path)
{
    switch (errorNumber) {
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("não há espaço livre no disco");
    case EFBIG:
        return QStringLiteral("o arquivo excede o tamanho máximo permitido");
    case EACCES:
    case EPERM:
        return QStringLiteral("não há permissão de acesso");
    case EROFS:
        return QStringLiteral("o disco não permite gravação");
    case ENOENT:
    case ENOTDIR: {
        if (path.isEmpty())
            return QStringLiteral("a pasta ou o arquivo não existe");
        const QString folder = QFileInfo(path).absolutePath();
        // The errno value does not say which part is missing, so the disk is asked: for "/a/b.txt"
        // the phrase names "/a" if that folder is absent.
        if (!QFileInfo(folder).isDir())
            return QStringLiteral("a pasta \"%1\" não existe").arg(folder);
        return QStringLiteral("o arquivo não existe");
    }
    case EISDIR:
        return QStringLiteral("o nome é de uma pasta, não de um arquivo");
    case ENAMETOOLONG:
        return QStringLiteral("o nome do arquivo é longo demais");
    case EIO:
        return QStringLiteral("houve uma falha de leitura ou gravação no disco");
    case EBUSY:
    case ETXTBSY:
        return QStringLiteral("o arquivo está em uso");
    default:
        return QStringLiteral("o sistema informou o erro número %1").arg(errorNumber);
    }
}

QString systemDetail(int errorNumber)
{
    return QString::fromLocal8Bit(std::strerror(errorNumber));
}

}
