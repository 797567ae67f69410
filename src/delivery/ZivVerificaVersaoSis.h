#pragma once

#include <QString>
#include <functional>

// Asks ZIV's web server which version of the program is current, tells the
// user where to get a newer one and ends the program when ZIV no longer
// allows older copies to run.
class TZivVerificaVersaoSis
{
public:
    // ArquivoXmlWeb starts as the address of the installation settings.
    TZivVerificaVersaoSis();

    QString ArquivoXmlWeb;
    QString SistemaSigla = QStringLiteral("DUNO");
    QString SistemaVersao;
    // How long the fetch may take before the check gives up.
    int TempoLimiteMs = 15000;
    // Ends the program; by default asks the application to quit as soon as
    // its event loop runs.
    std::function<void()> EncerrarPrograma;

    // True when the check ran to its end, false when anything failed on the way.
    bool Execute();

    bool VersaoAtualizada() const { return m_atualizada; }
    bool PermiteVersaoAntiga() const { return m_permiteAntiga; }
    QString VersaoDisponivel() const { return m_versao; }
    QString LinkDownload() const { return m_link; }

    static inline const QString NomeArquivoLocal = QStringLiteral("versis.xml");

private:
    bool Baixar(const QString &arquivo) const;
    // False when the file is not a data packet (the user has been told why).
    bool Ler(const QString &arquivo, bool *listado);

    bool m_atualizada = true;
    bool m_permiteAntiga = true;
    QString m_versao;
    QString m_link;
};
