/*
 * Reads and writes the settings file that records the database folder, as Windows-1252 text.
 * Gravar first passes the folder through CaracteresNaoGravaveis, so that the path it writes is the
 * path LerDiretorioBase later gives back.
 */
#include "ConfiguracaoDuno.h"

#include "settings/InstallationSettings.h"
#include "text/Windows1252.h"

#include <QFile>
#include <QSaveFile>

namespace ConfiguracaoDuno {

QString LerDiretorioBase(const QString &caminhoIni)
{
    QFile file(caminhoIni);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    for (const QString &line : Windows1252::splitLines(Windows1252::decode(file.readAll()))) {
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals < 0)
            continue;
        // The name is compared untrimmed: "diretoriobase=/dados/" matches, "DiretorioBase
        // =/dados/" does not.
        if (line.left(equals).compare(QLatin1String("DiretorioBase"), Qt::CaseInsensitive) == 0)
            return line.mid(equals + 1);
    }
    return {};
}

QString CaracteresNaoGravaveis(const QString &diretorioBase)
{
    QString fora;
    // Walking UCS-4 code points keeps a character outside the basic plane whole instead of testing
    // its two surrogates apart.
    for (const char32_t ponto : diretorioBase.toUcs4()) {
        const QString sozinho = QString::fromUcs4(&ponto, 1);
        if (Windows1252::decode(Windows1252::encode(sozinho)) != sozinho && !fora.contains(sozinho))
            fora += sozinho;
    }
    return fora;
}

bool Gravar(const QString &caminhoIni, const QString &diretorioBase)
{
    if (!CaracteresNaoGravaveis(diretorioBase).isEmpty())
        return false;
    const QStringList lines{
        QStringLiteral("DiretorioBase=") + diretorioBase,
        QStringLiteral("[Defaults]"),
        QStringLiteral("ServidorInternet=") + InstallationSettings::servidorRecepcao(),
        QStringLiteral("PortaServico=80"),
    };
    // QSaveFile writes to a temporary file and replaces the target only in commit, which also
    // returns false after a failed write.
    QSaveFile file(caminhoIni);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(Windows1252::encodeLines(lines));
    return file.commit();
}

}
