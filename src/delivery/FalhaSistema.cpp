/*
 * Builds the message for a failed file operation from a verb, the path and the system's error
 * number; FailureText words the cause and adds the detail.
 */
#include "FalhaSistema.h"

#include "text/FailureText.h"

namespace FalhaSistema {

QString Mensagem(Operacao operacao, const QString &caminho, int erro)
{
    QString acao;
    switch (operacao) {
    case Operacao::Abrir:
        acao = QStringLiteral("abrir");
        break;
    case Operacao::Criar:
        acao = QStringLiteral("criar");
        break;
    case Operacao::Ler:
        acao = QStringLiteral("ler");
        break;
    case Operacao::Gravar:
        acao = QStringLiteral("gravar");
        break;
    case Operacao::Substituir:
        acao = QStringLiteral("substituir");
        break;
    }
    // All three texts go in with a single arg() call, so a "%1" or "%2" that happens to be part of
    // the path is left as it is.
    return FailureText::withDetail(QStringLiteral("Não foi possível %1 o arquivo \"%2\": %3.")
                                       .arg(acao, caminho, FailureText::systemCause(erro, caminho)),
                                   FailureText::systemDetail(erro));
}

}
