/*
 * Builds the data modules in dependency order and publishes each through its global pointer as
 * soon as it exists. The lookup module precedes the old-plan module, whose constructor takes it.
 */
#include "ModulosRegistro.h"

#include "UDmMunicipio.h"
#include "UdmControle.h"
#include "UdmEstabSaude.h"
#include "UdmLookup.h"
#include "UdmPlanoAntigo.h"
#include "UdmPlanoEstabSaude.h"

ModulosRegistro::ModulosRegistro(TDmConexao &conexao, const std::function<void(int)> &progresso)
{
    m_lookup = std::make_unique<TdmLookup>(conexao);
    dmLookup = m_lookup.get();
    progresso(92);
    // The establishment record looks municipalities up, so their list comes first.
    m_municipio = std::make_unique<TdmMunicipio>(conexao);
    dmMunicipio = m_municipio.get();
    m_planoAntigo = std::make_unique<TdmPlanoAntigo>(conexao, *m_lookup);
    dmPlanoAntigo = m_planoAntigo.get();
    m_estabSaude = std::make_unique<TdmEstabSaude>(conexao, *m_municipio);
    dmEstabSaude = m_estabSaude.get();
    m_planoEstabSaude = std::make_unique<TdmPlanoEstabSaude>(conexao);
    dmPlanoEstabSaude = m_planoEstabSaude.get();
    progresso(96);
    m_controle = std::make_unique<TdmControle>(conexao);
    dmControle = m_controle.get();
}

ModulosRegistro::~ModulosRegistro()
{
    // The members are destroyed after this body, so clearing the globals first means none of them
    // points at a destroyed module while the others go down.
    dmControle = nullptr;
    dmPlanoEstabSaude = nullptr;
    dmEstabSaude = nullptr;
    dmPlanoAntigo = nullptr;
    dmMunicipio = nullptr;
    dmLookup = nullptr;
}
