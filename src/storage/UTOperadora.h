#pragma once

#include <QString>

// The operator that owns this database, read once at start from TB_OPERADORA.
class TOperadora
{
public:
    QString Registro;
    QString CNPJ;
    QString RazaoSocial;

    // 123456 shows as 12345-6; empty when the registration is blank.
    QString RegistroFormatado() const;
    // 99.999.999/9999-99; empty when the CNPJ is blank.
    QString CNPJFormatado() const;
};

// The run's operator record; null until the connection sequence has loaded it.
TOperadora *Operadora();
void DefinirOperadora(const TOperadora &operadora);
