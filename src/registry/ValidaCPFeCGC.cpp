/*
 * Normalizes a CNPJ and tests its two check digits, the second being computed over the twelve base
 * characters plus the first.
 */
#include "ValidaCPFeCGC.h"

QChar DigitoVerificador(const QString &base)
{
    int soma = 0;
    int peso = 2;
    for (qsizetype i = base.size() - 1; i >= 0; --i) {
        soma += peso * (base.at(i).unicode() - 48);
        peso = peso == 9 ? 2 : peso + 1;
    }
    // For 12ABC34501DE the sum is 459, remainder 8, digit 3; with that 3 appended it is 424,
    // remainder 6, digit 5.
    const int resto = soma % 11;
    return QChar(u'0' + (resto < 2 ? 0 : 11 - resto));
}

bool ValidarCNPJ(const QString &cnpj)
{
    QString normalizado;
    for (const QChar c : cnpj) {
        const char16_t u = c.unicode();
        if ((u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z'))
            normalizado += c.toUpper();
    }
    // Counted after punctuation is dropped, so masked and bare numbers both pass.
    if (normalizado.size() != 14)
        return false;
    const QChar d1 = DigitoVerificador(normalizado.left(12));
    const QChar d2 = DigitoVerificador(normalizado.left(12) + d1);
    return normalizado.at(12) == d1 && normalizado.at(13) == d2;
}
