#pragma once

#include "Crc_32.h"
#include "ModDialogo.h"
#include "uJUX.h"

class QLineEdit;

// Asks for the transmission password and hands the submission file to JUX.
// Accepted when the file was transferred, rejected when the user gave up.
class TfrmDlgTransmissaoArq : public TfrmModDialogo
{
    Q_OBJECT

public:
    // arquivo: the submission file with its path; cnpj (14 characters) and
    // registro (6 characters) identify the operator.
    TfrmDlgTransmissaoArq(const QString &arquivo, const QString &cnpj, const QString &registro,
                          QWidget *parent = nullptr);

    QString Arquivo() const { return m_arquivo; }
    QString CNPJ() const { return m_cnpj; }
    QString Registro() const { return m_registro; }

    QLineEdit *edSenha = nullptr;
    TJUX JUX;
    TCrc32 Crc32;

protected:
    void Confirmar() override;
    void showEvent(QShowEvent *event) override;

private:
    QString m_arquivo;
    QString m_cnpj;
    QString m_registro;
};
