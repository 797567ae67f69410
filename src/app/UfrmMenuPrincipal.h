#pragma once

#include "ModMenuPrincipal.h"
#include "ZivVerificaVersaoSis.h"

#include <QColor>

class QAction;
class QLineEdit;
class QMenuBar;
class QWidget;
enum class TModoBackupRestore;

// The program's main window: the operator's identity across the top, the
// menu and shortcut bar from which every register and function is reached,
// and the list windows opened inside it. Its creation checks the version,
// sets the number format and brings the database schema up to date.
class TfrmMenuPrincipal : public TfrmModMenuPrincipal
{
    Q_OBJECT

public:
    explicit TfrmMenuPrincipal(QWidget *parent = nullptr);

    // The version check ended the program: the window did nothing else.
    bool EncerramentoSolicitado() const { return m_encerrar; }

    QWidget *pnlOperadora = nullptr;
    QLineEdit *edtRegistroZiv = nullptr;
    QLineEdit *edtRazaoSocial = nullptr;
    QLineEdit *edtCNPJ = nullptr;
    QMenuBar *MainMenu = nullptr;
    TZivVerificaVersaoSis ZivVerificaVersaoSis;

    QAction *actArqImportar = nullptr;
    QAction *actArqGerar = nullptr;
    QAction *EnviarArquivos1 = nullptr;
    QAction *actPlanosAntigos = nullptr;
    QAction *actEstabSaude = nullptr;
    QAction *actRedeHospLote = nullptr;
    QAction *actMunicipios = nullptr;
    QAction *actRelPlanos = nullptr;
    QAction *Calculadora1 = nullptr;
    QAction *actBackup = nullptr;
    QAction *actRestore = nullptr;
    QAction *actSobreSistema = nullptr;

    // The colour of the operator band.
    static constexpr QRgb CorFaixaOperadora = 0x4A72B7;

private:
    void CriarFaixaOperadora();
    void CriarAcoes();
    void CriarMenu();
    void CriarBarrasAtalhos();
    bool VerificarVersao();
    void MostrarOperadora();

    void Importar();
    void GerarArquivo();
    void AbrirPlanosAntigos();
    void AbrirEstabelecimentos();
    void AbrirMunicipios();
    void VincularRedeEmLote();
    void BackupRestore(TModoBackupRestore modo);
    void SobreSistema();

    bool m_encerrar = false;
};
