#pragma once

#include "FrmApresentacao.h"

#include <QPointer>
#include <QString>
#include <memory>

class ModulosRegistro;
class StartupPresenter;
class TDmConexao;
class TfrmMenuPrincipal;

// The program's start-up order: splash, connection, main window, data
// modules, each step after the previous one has finished.
class InicioPrograma
{
public:
    // programDir: the folder of the executable; the running program's by default.
    explicit InicioPrograma(const QString &programDir = QString());
    ~InicioPrograma();

    // Runs every step before the event loop. False when the program is to
    // end instead: no database was located, the version check ended it, or
    // start-up failed (already reported to the user; see codigoSaida).
    bool Executar();
    int codigoSaida() const { return m_codigoSaida; }

    TFrmSplach *splash() const { return m_splash; }
    TfrmMenuPrincipal *menuPrincipal() const { return m_menu.get(); }

private:
    void Progresso(int valor);
    void CriarMenuPrincipal();
    void CriarModulos();

    QString m_diretorioPrograma;
    QPointer<TFrmSplach> m_splash;
    std::unique_ptr<StartupPresenter> m_presenter;
    std::unique_ptr<TDmConexao> m_conexao;
    std::unique_ptr<TfrmMenuPrincipal> m_menu;
    std::unique_ptr<ModulosRegistro> m_modulos;
    int m_codigoSaida = 0;
};
