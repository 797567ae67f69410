#pragma once

#include <QString>

// The CNPJ check digits. Letters are accepted and count as their character
// code minus 48 (A = 17), as the regulator's alphanumeric CNPJ does.
bool ValidarCNPJ(const QString &cnpj);

// The check digit of a string of digits (and capital letters): weights 2 to
// 9 from the last character backwards, repeating; 0 when the remainder
// modulo 11 is 0 or 1, else 11 minus it.
QChar DigitoVerificador(const QString &base);
