/*
 * Asks for a user name and password for the database server, showing which database is meant and
 * why the login is needed. The caller reads Usuario and Senha after the dialog was accepted, which
 * Confirmar allows only with a name filled in.
 */
#include "UfrmDlgLoginServidor.h"

#include "interaction/MyMessageDlg.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

TfrmDlgLoginServidor::TfrmDlgLoginServidor(const QString &servidor, const QString &usuario, const QString &motivo,
                                           QWidget *parent)
    : TfrmModDialogo(parent)
{
    setObjectName(QStringLiteral("frmDlgLoginServidor"));
    setWindowTitle(QStringLiteral("Entrar no servidor de banco de dados"));

    auto *coluna = new QVBoxLayout(pnlFundo);
    auto *servidorRotulo = new QLabel(QStringLiteral("Banco de dados: %1").arg(servidor), pnlFundo);
    servidorRotulo->setObjectName(QStringLiteral("lblServidor"));
    lblMotivo = new QLabel(motivo, pnlFundo);
    lblMotivo->setObjectName(QStringLiteral("lblMotivo"));
    lblMotivo->setWordWrap(true);
    coluna->addWidget(servidorRotulo);
    coluna->addWidget(lblMotivo);

    auto *campos = new QFormLayout;
    edtUsuario = new QLineEdit(usuario, pnlFundo);
    edtUsuario->setObjectName(QStringLiteral("edtUsuario"));
    edtSenha = new QLineEdit(pnlFundo);
    edtSenha->setObjectName(QStringLiteral("edtSenha"));
    edtSenha->setEchoMode(QLineEdit::Password);
    // The & gives each field a shortcut: addRow makes the field its label's buddy, so Alt+U and
    // Alt+S move the cursor there.
    campos->addRow(QStringLiteral("&Usuário:"), edtUsuario);
    campos->addRow(QStringLiteral("&Senha:"), edtSenha);
    coluna->addLayout(campos);
    coluna->addStretch();
    resize(520, 190);
    // The name is usually the login's: the cursor waits in the password.
    (usuario.isEmpty() ? edtUsuario : edtSenha)->setFocus();
}

QString TfrmDlgLoginServidor::Usuario() const
{
    return edtUsuario->text().trimmed();
}

// Returned as typed, unlike the name: spaces at either end may belong to the password.
QString TfrmDlgLoginServidor::Senha() const
{
    return edtSenha->text();
}

void TfrmDlgLoginServidor::Confirmar()
{
    // A name of spaces alone counts as empty and keeps the dialog open. An empty password passes,
    // leaving the server to judge it.
    if (Usuario().isEmpty()) {
        MyMessageDlg(QStringLiteral("Informe o nome do usuário no servidor."), MsgDlgType::Error, MsgDlgBtn::Ok);
        edtUsuario->setFocus();
        return;
    }
    accept();
}
