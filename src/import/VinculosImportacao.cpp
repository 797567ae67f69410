/*
 * Holds links in a vector, in arrival order, beside a set of their keys that keeps repeats out.
 */
#include "VinculosImportacao.h"

void VinculosImportacao::clear()
{
    m_vinculos.clear();
    m_vinculos.shrink_to_fit();
    m_chaves.clear();
    m_chaves.squeeze();
}

void VinculosImportacao::append(const QString &codigoPlano, const QString &cnpj, int linha)
{
    // An insert that leaves the size unchanged met a pair already in the set.
    const qsizetype antes = m_chaves.size();
    m_chaves.insert(std::pair(codigoPlano, cnpj));
    if (m_chaves.size() == antes)
        return; // staged already
    m_vinculos.push_back({codigoPlano, cnpj, linha});
}

void VinculosImportacao::marcar(int indice, bool aceito)
{
    m_vinculos[size_t(indice)].dadosOK = aceito ? DadosOK::Aceito : DadosOK::Rejeitado;
}
