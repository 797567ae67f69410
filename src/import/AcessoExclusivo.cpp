#include "AcessoExclusivo.h"

#include "UDmConexao.h"
#include "interaction/MyMessageDlg.h"

namespace {
constexpr int TentativasExclusivo = 10;
}

bool VerificarAcessoExclusivo(TDmConexao &conexao)
{
    conexao.ADOConnection.close();
    if (conexao.ConectarModo(conexao.ADOConnection, true, TentativasExclusivo))
        return true;
    MyMessageDlg(QStringLiteral("Para que a importação seja realizada, é necessário que todos os usuários fechem o "
                                "sistema."),
                 MsgDlgType::Warning, MsgDlgBtn::Ok);
    RestaurarAcessoCompartilhado(conexao);
    return false;
}

bool RestaurarAcessoCompartilhado(TDmConexao &conexao)
{
    conexao.ADOConnection.close();
    return conexao.ConectarModo(conexao.ADOConnection, false, TentativasExclusivo);
}
