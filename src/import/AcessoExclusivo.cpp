/*
 * Switches the program's connection between exclusive and shared use by closing it and opening it
 * again in the other mode. When the exclusive opening fails, the user is told why and the
 * connection goes back to shared before the caller gets false.
 */
#include "AcessoExclusivo.h"

#include "UDmConexao.h"
#include "interaction/MyMessageDlg.h"

namespace {
constexpr int TentativasExclusivo = 10;
}

bool VerificarAcessoExclusivo(TDmConexao &conexao)
{
    conexao.ADOConnection.close();
    std::optional<DbError> falha;
    if (conexao.ConectarModo(conexao.ADOConnection, true, TentativasExclusivo, &falha))
        return true;
    if (falha && !falha->busy())
        // Not another copy in the way, but the file or its folder: closing
        // the other copies would not help.
        MyMessageDlg(falha->message(), MsgDlgType::Error, MsgDlgBtn::Ok);
    else
        MyMessageDlg(QStringLiteral("Para que a importação seja realizada, é necessário que todos os usuários fechem o "
                                    "sistema."),
                     MsgDlgType::Warning, MsgDlgBtn::Ok);
    // The connection was closed at the top, so without this step a refused import would leave the
    // program without it.
    RestaurarAcessoCompartilhado(conexao);
    return false;
}

bool RestaurarAcessoCompartilhado(TDmConexao &conexao)
{
    conexao.ADOConnection.close();
    return conexao.ConectarModo(conexao.ADOConnection, false, TentativasExclusivo);
}
