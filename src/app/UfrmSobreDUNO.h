#pragma once

#include "ModBase.h"

class QLabel;
class QPushButton;

// "sobre o sistema...": the program's name and version, the maker's
// address, which opens in the desktop's browser when clicked, and the
// database in use.
class TfrmSobreDUNO : public TfrmModBase
{
    Q_OBJECT

public:
    explicit TfrmSobreDUNO(QWidget *parent = nullptr);

    QLabel *imgLogotipo = nullptr;
    QLabel *lblSigla = nullptr;
    QLabel *lblNome = nullptr;
    QLabel *RxLblSistemaVersao = nullptr;
    QLabel *lblSitioFabricante = nullptr;
    // The database in use, and duno.ini when it is this user's own.
    QLabel *lblArquivos = nullptr;
    QPushButton *btnConfirmar = nullptr;
};
