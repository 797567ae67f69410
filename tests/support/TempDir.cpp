/*
 * Gives tests files on disk, and throws at once when one cannot be made, so no test goes on with
 * missing data.
 */
#include "TempDir.h"

#include <QDir>
#include <QFile>
#include <stdexcept>

TempDir::TempDir()
{
    if (!m_dir.isValid())
        throw std::runtime_error("cannot create a temporary folder");
}

QString TempDir::write(const QString &name, const QByteArray &bytes) const
{
    const QString path = file(name);
    QFile f(path);
    // A short write counts as a failure too.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write " + path.toStdString());
    return path;
}

QString deliveredDatabasePath()
{
    return QDir(QStringLiteral(DUNO_BIN_DIR)).filePath(QStringLiteral("duno.mdb"));
}
