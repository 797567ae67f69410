// importar FASE ARQUIVO: the import window's code for one phase, with the
// database held exclusively as the window holds it.
#include "AcessoExclusivo.h"
#include "ComandosCli.h"
#include "ExibicaoTerminal.h"
#include "ImportacaoArquivo.h"
#include "SessaoCli.h"
#include "UDmMunicipio.h"
#include "UdmControle.h"
#include "UdmEstabSaude.h"
#include "UdmLookup.h"
#include "UdmPlanoAntigo.h"

int ExecutarImportar(ContextoCli &contexto)
{
    if (contexto.argumentos.size() != 2)
        return SaidaUso;
    bool numero = false;
    const int fase = contexto.argumentos.at(0).toInt(&numero);
    // Text such as "2x" clears the flag and "4" is out of range; both end as usage errors before
    // the database is touched.
    if (!numero || fase < 1 || fase > 3)
        return SaidaUso;

    SessaoCli sessao(contexto);
    // The order matters: exclusive access is asked for only on a session that has opened, and the
    // data modules dereferenced below are used only after both succeed.
    if (!sessao.Abrir() || !VerificarAcessoExclusivo(sessao.conexao))
        return SaidaFalha;
    ExibicaoTerminal exibicao;
    ImportacaoArquivo importacao(sessao.conexao, *dmControle,
                                 RegrasRegistro{*dmLookup, *dmPlanoAntigo, *dmEstabSaude, *dmMunicipio}, exibicao);
    const ImportacaoArquivo::Resultado resultado = importacao.Importar(fase, contexto.argumentos.at(1));
    // Any outcome other than Gravada counts as failure in the exit status.
    return resultado == ImportacaoArquivo::Resultado::Gravada ? SaidaSucesso : SaidaFalha;
}
