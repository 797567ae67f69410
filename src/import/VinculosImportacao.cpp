#include "VinculosImportacao.h"

void VinculosImportacao::clear()
{
    m_vinculos.clear();
    m_vinculos.shrink_to_fit();
    m_chaves.clear();
    m_chaves.squeeze();
}

bool VinculosImportacao::append(const QString &codigoPlano, const QString &cnpj, int linha)
{
    const auto chave = std::pair(codigoPlano, cnpj);
    if (m_chaves.contains(chave))
        return false;
    m_chaves.insert(chave);
    m_vinculos.push_back({codigoPlano, cnpj, linha});
    return true;
}

void VinculosImportacao::marcar(int indice, bool aceito)
{
    m_vinculos[size_t(indice)].dadosOK = aceito ? DadosOK::Aceito : DadosOK::Rejeitado;
}
