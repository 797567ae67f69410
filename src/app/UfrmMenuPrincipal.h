#pragma once

#include "ModMenuPrincipal.h"

class QAction;
class QMenuBar;

// The program's main window: the menu from which every register and
// function is reached, with the list windows opened inside it.
class TfrmMenuPrincipal : public TfrmModMenuPrincipal
{
    Q_OBJECT

public:
    explicit TfrmMenuPrincipal(QWidget *parent = nullptr);

    QMenuBar *MainMenu = nullptr;
    QAction *actEstabSaude = nullptr;
    QAction *actRedeHospLote = nullptr;
    QAction *actMunicipios = nullptr;
    QAction *actSair = nullptr;

private:
    void AbrirEstabelecimentos();
    void AbrirMunicipios();
    void VincularRedeEmLote();
};
