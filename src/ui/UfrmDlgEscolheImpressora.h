#pragma once

#include "ModDialogo.h"

class QComboBox;
class QLabel;
class QPrinter;

// Chooses the printer a report preview prints on, among those installed;
// confirming points the preview's printer at the one chosen.
class TfrmDlgEscolheImpressora : public TfrmModDialogo
{
    Q_OBJECT

public:
    explicit TfrmDlgEscolheImpressora(QPrinter &impressora, QWidget *parent = nullptr);

    QComboBox *cmbImpressora = nullptr;
    QLabel *lblModelo = nullptr;
    QLabel *lblLocal = nullptr;

protected:
    void Confirmar() override;

private:
    void MostrarDetalhes();

    QPrinter &m_impressora;
};
