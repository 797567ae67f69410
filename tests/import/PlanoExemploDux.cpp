/*
 * Builds the sample plan used across the three import phases. Each function appends its phase's
 * records to the file it is given and returns it for further chaining. The code P1 ties the phases
 * together, and the phase-3 records share one CNPJ.
 */
#include "PlanoExemploDux.h"

// Longer than the 100 characters of a file line, and cut inside the word "aplicado". A blank at
// the cut would be trimmed away when the pieces are joined.
const QString TextoReajusteExemplo =
    QStringLiteral("Reajuste anual pelo índice IGP-M apurado nos doze meses anteriores ao "
                   "aniversário do contrato, aplicado sobre as contraprestações vigentes.");

QString CnpjHospitalExemplo()
{
    // Twelve digits, the part of a CNPJ that comes before its two check digits.
    return CnpjComDigitos(QStringLiteral("112223330001"));
}

// The file is taken by value, so the caller must go on with the returned one.
ArquivoDux PlanoExemploFase1(ArquivoDux dux)
{
    dux.plano({.codigo = QStringLiteral("P1"), .nome = QStringLiteral("Plano Um"), .modalidade = 1})
        .clausulaReajuste(1, 1, 2, TextoReajusteExemplo)
        .clausula(QStringLiteral("PA14"), 1, 1, QStringLiteral("Carência de 180 dias"))
        .clausula(QStringLiteral("PA15"), 1, 1, QStringLiteral("Rescisão unilateral"))
        .clausula(QStringLiteral("PA16"), 1, 1, QStringLiteral("Faixas com percentuais"))
        .faixaEtaria(0, 17, 0)
        .faixaEtaria(18, 99, 3000);
    return dux;
}

ArquivoDux PlanoExemploFase2(ArquivoDux dux)
{
    dux.planoReferencia(7, QStringLiteral("P1"), QStringLiteral("Plano Um"))
        .clausulaAssistencial(QStringLiteral("PA23"), 1, QStringLiteral("Cobre consultas e exames"))
        .clausulaAssistencial(QStringLiteral("PA24"), 1, QStringLiteral("Exclui tratamentos estéticos"))
        .exclusao({.sequencial = 1, .item = 28, .tipo = 2, .quantidade = 3, .outrosItens = QStringLiteral("Outros")})
        .outrasExclusoes(1, QStringLiteral("Outras exclusões"))
        .atendimentoExcluido(1, 2)
        .especialidadeExcluida(1, 6101)
        .diagnosticoExcluido(1, QStringLiteral("A00"));
    return dux;
}

ArquivoDux PlanoExemploFase3(ArquivoDux dux, const QString &razaoSocial)
{
    // Both records must carry the same CNPJ, since the link names the hospital by it.
    dux.estabelecimento({.idExterno = 1, .cnpj = CnpjHospitalExemplo(), .razaoSocial = razaoSocial})
        .vinculo(QStringLiteral("P1"), CnpjHospitalExemplo());
    return dux;
}
