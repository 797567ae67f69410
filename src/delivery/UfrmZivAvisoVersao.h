#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// Tells the user that a newer version of the program is out and where to get it.
class TfrmZivAvisoVersao : public QDialog
{
    Q_OBJECT

public:
    TfrmZivAvisoVersao(const QString &sigla, const QString &versao, const QString &linkDownload,
                       bool permiteVersaoAntiga, QWidget *parent = nullptr);

    QLabel *lblTitulo = nullptr;
    QLabel *lblMensagem = nullptr;
    QLabel *lblLink = nullptr;
    QLabel *lblFinalizacao = nullptr;
    QPushButton *btnOk = nullptr;

private:
    void AbrirLink();

    QString m_link;
};
