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
    // How long the whole fetch (connecting, waiting and reading) may take
    // before the check gives up.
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
    // A larger document is not a version file; it is neither read to its end nor saved.
    static constexpr qint64 TamanhoMaximoDocumento = 256 * 1024;

    // Negative, zero or positive as versao is older than, the same as or newer
    // than outra. Versions are dotted numbers compared number by number
    // (1.1.10 is newer than 1.1.9, 1.2 the same as 1.2.0); after equal
    // numbers, a version with a suffix ("1.2.3-beta") is older than one without.
    static int CompararVersoes(const QString &versao, const QString &outra);

private:
    bool Baixar(const QString &arquivo) const;
    // False when the file is not a data packet (the user has been told why).
    bool Ler(const QString &arquivo, bool *listado);

    bool m_atualizada = true;
    bool m_permiteAntiga = true;
    QString m_versao;
    QString m_link;
};
