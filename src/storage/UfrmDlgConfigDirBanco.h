#pragma once

#include "ModDialogo.h"

class QLineEdit;
class QToolButton;

// Asks for the folder that holds the database file.
class TfrmDlgConfigDirBanco : public TfrmModDialogo
{
    Q_OBJECT

public:
    TfrmDlgConfigDirBanco(const QString &diretorioPrograma, QWidget *parent = nullptr);

    void DefinirNomeArquivo(const QString &nomeArquivo) { m_nomeArquivo = nomeArquivo; }
    // The chosen folder, ending in a separator; valid after the dialog closed with OK.
    QString DiretorioEscolhido() const { return m_diretorio; }

    QLineEdit *edtCaminho = nullptr;
    QToolButton *SpeedButton1 = nullptr;

protected:
    void Confirmar() override;

private:
    void Procurar();

    QString m_diretorioInicial;
    QString m_nomeArquivo;
    QString m_diretorio;
};
