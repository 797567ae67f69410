#pragma once

#include "ModDialogo.h"

class QGroupBox;
class QRadioButton;
class Report;

// Base of the report dialogs: the common dialog with the strip " Destino do
// relatório", where the user sends the report to the preview window
// ("vídeo", the choice on opening) or straight to the printer.
class TfrmModDlgRelatorio : public TfrmModDialogo
{
    Q_OBJECT

public:
    explicit TfrmModDlgRelatorio(QWidget *parent = nullptr);

    QGroupBox *grpDestino = nullptr;
    QRadioButton *rbVideo = nullptr;
    QRadioButton *rbImpressora = nullptr;
    // Where a derived dialog puts its own controls, above the strip.
    QWidget *pnlOpcoes = nullptr;

protected:
    // Previews the report, or prints it on the default printer, as chosen;
    // returns when the preview is closed or the pages are sent.
    void EmitirRelatorio(Report &relatorio);
};
