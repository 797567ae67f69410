#pragma once

#include <QString>
#include <functional>
#include <optional>

// The start of a plan's rule lines ("Plano P1"). Where it needs the plan's
// code from the database it asks only when a line is written: most records
// pass their rules, and a check of many records must not read a plan for
// each of them.
class PrefixoPlano
{
public:
    PrefixoPlano(const QString &texto) : m_texto(texto) {}
    explicit PrefixoPlano(std::function<QString()> calcular) : m_calcular(std::move(calcular)) {}

    QString operator+(const QString &resto) const
    {
        if (!m_texto)
            m_texto = m_calcular();
        return *m_texto + resto;
    }

private:
    std::function<QString()> m_calcular;
    mutable std::optional<QString> m_texto;
};
