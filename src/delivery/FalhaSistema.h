#pragma once

#include <QString>

// Why a file operation failed, in the words the user reads: the cause the
// system reported, as a Portuguese sentence naming the file, followed by the
// system's own text as a detail.
namespace FalhaSistema {

enum class Operacao { Abrir, Criar, Ler, Gravar, Substituir };

// For example: Não foi possível gravar o arquivo "/x/DUNO.bkp": não há espaço
// livre no disco.\nDetalhe: No space left on device
QString Mensagem(Operacao operacao, const QString &caminho, int erro);

}
