// criticar [--fase N]: the checks the generation runs before it writes the
// file, for phases 1 to N as the generation window would choose them.
#include "ComandosCli.h"
#include "EscolhaFases.h"
#include "GeracaoCli.h"

int ExecutarCriticar(ContextoCli &contexto)
{
    GeracaoCli geracao(contexto);
    if (!geracao.LerOpcoes(false))
        return SaidaUso;
    if (!geracao.Abrir())
        return SaidaFalha;
    return geracao.Criticar(geracao.Fases()) ? SaidaSucesso : SaidaFalha;
}
