/*
 * Keeps the run's single operator record and formats its numbers for display.
 */
#include "UTOperadora.h"

#include <memory>

namespace {
std::unique_ptr<TOperadora> g_operadora;
}

QString TOperadora::RegistroFormatado() const
{
    if (Registro.trimmed().isEmpty())
        return {};
    return Registro.left(5) + QLatin1Char('-') + Registro.mid(5, 1);
}

QString TOperadora::CNPJFormatado() const
{
    if (CNPJ.trimmed().isEmpty())
        return {};
    // Cuts by position, so the field must hold bare digits: 12345678000190 gives
    // 12.345.678/0001-90.
    return CNPJ.mid(0, 2) + QLatin1Char('.') + CNPJ.mid(2, 3) + QLatin1Char('.') + CNPJ.mid(5, 3)
           + QLatin1Char('/') + CNPJ.mid(8, 4) + QLatin1Char('-') + CNPJ.mid(12, 2);
}

TOperadora *Operadora()
{
    return g_operadora.get();
}

void DefinirOperadora(const TOperadora &operadora)
{
    // Replaces the earlier record, so a pointer obtained from Operadora() before this call is no
    // longer valid.
    g_operadora = std::make_unique<TOperadora>(operadora);
}
