#pragma once

#include <QString>

// Why a file operation failed, in the words the user reads: the cause the
// system reported, as a Portuguese sentence naming the file, followed by the
// system's own text as a detail.
namespace FalhaSistema {

enum class Operacao { Abrir, Criar, Ler, Gravar, Substituir };

// "não há espaço livre no disco", "não há permissão de acesso",
// "a pasta "/x" não existe", ... for the system error number erro.
QString Causa(int erro, const QString &caminho);

// For example: Não foi possível gravar o arquivo "/x/DUNO.bkp": não há espaço
// livre no disco.\rDetalhe: No space left on device
QString Mensagem(Operacao operacao, const QString &caminho, int erro);

}
