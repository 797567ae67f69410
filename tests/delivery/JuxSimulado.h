#pragma once

#include "TempDir.h"

#include <QSettings>
#include <QString>

// Installs the stand-in JUX in a temporary folder and registers it where
// the program looks for JUX, with installation settings of its own; undoes
// it all when it goes away.
class JuxSimulado
{
public:
    static inline const QString Chave = QStringLiteral("TESTECHAVEJUXABC");

    JuxSimulado();
    ~JuxSimulado();

    // Writes "PATH" into the system-wide or the user's settings.
    void registrar(QSettings::Scope escopo, const QString &caminho);
    void registrar(QSettings::Scope escopo = QSettings::SystemScope) { registrar(escopo, executavel()); }

    QString executavel() const { return m_pasta.file(QStringLiteral("jux/jux")); }
    QString pastaProtocolos() const { return m_pasta.file(QStringLiteral("jux/Protocolos")); }
    // A submission file with known content.
    QString arquivoEnvio(const QString &nome = QStringLiteral("PA1_12345605032006140709.DUX")) const;

    // The folder the program takes as the temporary folder.
    void definirPastaTemporaria(const QString &pasta);
    void definirSaida(int codigo);
    void semProtocolo();
    // What the stand-in received: "linha", "arquivo", "pasta" and "permissoes".
    QString relatorio(const QString &chave) const;

private:
    TempDir m_pasta;
    QByteArray m_tmpAnterior;
};
