/*
 * Brings the program up to the point where the event loop can run, and takes it down again in a
 * fixed order. Executar publishes the connection through the global DmConexao and hands it
 * callbacks for progress and dialogs before Conectar runs. The menu is then built, and the modules
 * follow only on an open connection. A DbError from any of these steps ends in the single catch of
 * Executar, while a requested end is read from flags on the connection and the menu.
 */
#include "InicioPrograma.h"

#include "DunoApplication.h"
#include "FrmApresentacao.h"
#include "Icones.h"
#include "ModulosRegistro.h"
#include "StartupPresenter.h"
#include "UDmConexao.h"
#include "UfrmDlgConfigDirBanco.h"
#include "UfrmDlgLoginServidor.h"
#include "UfrmMenuPrincipal.h"
#include "UfrmPreviewQR.h"
#include "db/DbError.h"
#include "interaction/Presenter.h"
#include "text/FailureText.h"

#include <QApplication>
#include <QProgressBar>

InicioPrograma::InicioPrograma(const QString &programDir) : m_diretorioPrograma(programDir) {}

InicioPrograma::~InicioPrograma()
{
    // The modules hold a reference to the connection, so they go before it; m_conexao itself is
    // destroyed only after this body, as a member.
    m_menu.reset();
    m_modulos.reset();
    // Cleared only while it still points to this object's connection, so a pointer set by other
    // code survives.
    if (DmConexao == m_conexao.get())
        DmConexao = nullptr;
    m_presenter.reset();
    // A splash that has not closed itself yet (the event loop ended first).
    delete m_splash.data();
}

void InicioPrograma::Progresso(int valor)
{
    // The splash may already be gone, in which case the QPointer reads null and the progress is
    // dropped. User input stays queued while the bar repaints, so no click is handled halfway
    // through start-up.
    if (m_splash) {
        m_splash->ProgressBar1->setValue(valor);
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
}

bool InicioPrograma::Executar()
{
    QApplication::setApplicationName(QStringLiteral("DUNO"));
    QApplication::setWindowIcon(Icones::icone(QStringLiteral("duno")));
    QGuiApplication::setDesktopFileName(QStringLiteral("duno"));
    TQRVuzoPreviewInterface::Registrar();

    m_splash = new TFrmSplach;
    m_splash->show();
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    m_presenter = std::make_unique<StartupPresenter>(m_splash);

    m_conexao = std::make_unique<TDmConexao>(m_diretorioPrograma);
    DmConexao = m_conexao.get();
    m_conexao->DefinirBarraProgresso([this](int valor) { Progresso(valor); });
    m_conexao->DefinirPedidoDiretorio([this](const QString &nomeArquivo) -> std::optional<QString> {
        TfrmDlgConfigDirBanco dialogo(m_conexao->DiretorioPrograma());
        dialogo.DefinirNomeArquivo(nomeArquivo);
        bool confirmado = false;
        {
            // The inner scope ends this guard as soon as the dialog closes, before the answer is
            // read.
            AfastarApresentacao afastada(m_splash);
            confirmado = dialogo.exec() == QDialog::Accepted;
        }
        if (!confirmado)
            return std::nullopt;
        return dialogo.DiretorioEscolhido();
    });
    m_conexao->DefinirPedidoLogin([this](const QString &servidor, const QString &usuario,
                                         const QString &motivo) -> std::optional<TDmConexao::LoginServidor> {
        TfrmDlgLoginServidor dialogo(servidor, usuario, motivo);
        bool confirmado = false;
        {
            AfastarApresentacao afastada(m_splash);
            confirmado = dialogo.exec() == QDialog::Accepted;
        }
        if (!confirmado)
            return std::nullopt;
        return TDmConexao::LoginServidor{dialogo.Usuario(), dialogo.Senha()};
    });

    try {
        m_conexao->Conectar();
        Progresso(88);
        CriarMenuPrincipal();
        if (m_conexao->ADOConnection.isOpen() && !m_menu->EncerramentoSolicitado())
            CriarModulos();
    } catch (const DbError &erro) {
        // The bar never reaches 100 on this path, so the splash has to be closed here.
        if (m_splash)
            m_splash->close();
        m_menu.reset();
        presenter().errorBox(erro.message());
        m_codigoSaida = 1;
        return false;
    }

    Progresso(100);
    // The exit code stays 0 here, which tells a requested end from the failure above, where it is
    // 1.
    if (m_conexao->EncerramentoSolicitado() || m_menu->EncerramentoSolicitado()) {
        if (m_splash)
            m_splash->close();
        return false;
    }
    return true;
}

void InicioPrograma::CriarModulos()
{
    try {
        m_modulos = std::make_unique<ModulosRegistro>(*m_conexao, [this](int valor) { Progresso(valor); });
    } catch (const DbError &erro) {
        // Rethrown with the database's description and the original detail, for the catch in
        // Executar to display.
        throw DbError(FailureText::withDetail(
            QStringLiteral("Não foi possível carregar as tabelas do banco de dados '%1': %2")
                .arg(m_conexao->DescricaoBanco(), m_conexao->UsaServidor()
                                                      ? QStringLiteral("ele não tem a estrutura do DUNO.")
                                                      : QStringLiteral("o arquivo não tem a estrutura do DUNO ou está "
                                                                       "danificado.")),
            erro.message()));
    }
}

void InicioPrograma::CriarMenuPrincipal()
{
    {
        const AfastarApresentacaoDosDialogos afastar(m_splash);
        m_menu = std::make_unique<TfrmMenuPrincipal>();
    }
    if (!m_conexao->EncerramentoSolicitado() && !m_menu->EncerramentoSolicitado()) {
        m_menu->showMaximized();
        // The splash stays in front until it closes itself.
        if (m_splash)
            m_splash->raise();
    }
}
