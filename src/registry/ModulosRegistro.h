#pragma once

#include <functional>
#include <memory>

class TDmConexao;
class TdmControle;
class TdmEstabSaude;
class TdmLookup;
class TdmMunicipio;
class TdmPlanoAntigo;
class TdmPlanoEstabSaude;

// The registry's data modules, created at start-up once the database is
// open and reachable through their single global instances.
class ModulosRegistro
{
public:
    // progress receives 92 and 96 as the groups of modules are created.
    ModulosRegistro(TDmConexao &conexao, const std::function<void(int)> &progresso);
    ~ModulosRegistro();
    ModulosRegistro(const ModulosRegistro &) = delete;
    ModulosRegistro &operator=(const ModulosRegistro &) = delete;

private:
    std::unique_ptr<TdmLookup> m_lookup;
    std::unique_ptr<TdmMunicipio> m_municipio;
    std::unique_ptr<TdmPlanoAntigo> m_planoAntigo;
    std::unique_ptr<TdmEstabSaude> m_estabSaude;
    std::unique_ptr<TdmPlanoEstabSaude> m_planoEstabSaude;
    std::unique_ptr<TdmControle> m_controle;
};
