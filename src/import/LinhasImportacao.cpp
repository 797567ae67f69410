#include "LinhasImportacao.h"

#include "text/Windows1252.h"

#include <algorithm>
#include <cstring>

void LinhasImportacao::clear()
{
    m_blocos.clear();
    m_usadoNoBloco = TamanhoBloco;
    m_linhas.clear();
    m_linhas.shrink_to_fit();
    m_atual = 0;
    m_decodificada = -1;
    m_texto.clear();
}

void LinhasImportacao::append(QByteArrayView bytes)
{
    const int tamanho = int(std::min<qsizetype>(bytes.size(), TamanhoLinha));
    if (m_usadoNoBloco + tamanho > TamanhoBloco) {
        m_blocos.push_back(std::make_unique<char[]>(TamanhoBloco));
        m_usadoNoBloco = 0;
    }
    if (tamanho > 0)
        std::memcpy(m_blocos.back().get() + m_usadoNoBloco, bytes.data(), size_t(tamanho));
    m_linhas.push_back({int(m_blocos.size()) - 1, m_usadoNoBloco, tamanho, 0});
    m_usadoNoBloco += tamanho;
}

void LinhasImportacao::next()
{
    if (!eof())
        ++m_atual;
}

void LinhasImportacao::setRecNo(int numero)
{
    m_atual = std::clamp(numero, 1, std::max(recordCount(), 1)) - 1;
}

const QString &LinhasImportacao::linha() const
{
    if (recordCount() == 0) {
        static const QString nenhuma;
        return nenhuma;
    }
    const int indice = recNo() - 1;
    if (m_decodificada != indice) {
        const Linha &l = m_linhas[size_t(indice)];
        m_texto = Windows1252::decode(QByteArrayView(m_blocos[size_t(l.bloco)].get() + l.inicio, l.tamanho));
        m_decodificada = indice;
    }
    return m_texto;
}

void LinhasImportacao::setIdPlanoAntigo(int idPlano)
{
    if (recordCount() > 0)
        m_linhas[size_t(recNo() - 1)].idPlano = idPlano;
}
