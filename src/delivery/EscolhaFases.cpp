/*
 * Applies the phase rules to the boxes after each click, starting from the phases already
 * generated.
 */
#include "EscolhaFases.h"

EscolhaFases::EscolhaFases(bool gerada2, bool gerada3)
    : m_gerada2(gerada2), m_gerada3(gerada3), m_fase2(gerada2), m_fase3(gerada3)
{
}

void EscolhaFases::MarcarFase2(bool marcada)
{
    m_fase2 = marcada || m_gerada2;
    // Unticking phase 2 takes phase 3 with it, unless phase 3 already went into a file.
    if (!m_fase2 && !m_gerada3)
        m_fase3 = false;
}

void EscolhaFases::MarcarFase3(bool marcada)
{
    m_fase3 = marcada || m_gerada3;
    if (m_fase3)
        m_fase2 = true;
}
