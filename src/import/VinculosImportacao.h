#pragma once

#include <QSet>
#include <QString>
#include <utility>
#include <vector>

// The network links a phase-3 file stages, in file order: each the plan
// code and CNPJ of a PA33 line, the line's number and what the checks
// decided. A link that repeats the code and CNPJ of one already staged is
// staged once. Nobody browses them, so they are plain records rather than
// a dataset: a file of a million links is checked and written without a
// dataset row, its events and its index for each.
class VinculosImportacao
{
public:
    enum class DadosOK : char { NaoCriticado, Aceito, Rejeitado };

    struct Vinculo
    {
        QString codigoPlano;
        QString cnpj;
        int linha = 0;
        DadosOK dadosOK = DadosOK::NaoCriticado;
    };

    void clear();
    // Stages the link, unless the same code and CNPJ (compared exactly) are
    // staged already.
    void append(const QString &codigoPlano, const QString &cnpj, int linha);
    int size() const { return int(m_vinculos.size()); }
    const Vinculo &at(int indice) const { return m_vinculos[size_t(indice)]; }
    void marcar(int indice, bool aceito);

    auto begin() const { return m_vinculos.cbegin(); }
    auto end() const { return m_vinculos.cend(); }

private:
    std::vector<Vinculo> m_vinculos;
    QSet<std::pair<QString, QString>> m_chaves;
};
