#pragma once

#include "ModDialogo.h"

class QLabel;
class QLineEdit;

// Asks for the user's name and password on the database server, saying why
// (the server wants a password, or refused the one given). The password is
// handed to the connection and kept nowhere else.
class TfrmDlgLoginServidor : public TfrmModDialogo
{
    Q_OBJECT

public:
    TfrmDlgLoginServidor(const QString &servidor, const QString &usuario, const QString &motivo,
                         QWidget *parent = nullptr);

    QString Usuario() const;
    QString Senha() const;

    QLabel *lblMotivo = nullptr;
    QLineEdit *edtUsuario = nullptr;
    QLineEdit *edtSenha = nullptr;

protected:
    void Confirmar() override;
};
