#include "ErroConversao.h"

namespace {
QString textoMensagem(const QString &valor)
{
    return QStringLiteral("'%1' não é um valor inteiro válido").arg(valor);
}
}

ErroConversao::ErroConversao(const QString &valor)
    : std::runtime_error(textoMensagem(valor).toStdString()), m_mensagem(textoMensagem(valor))
{
}

int ParteInteira(const QString &texto, int inicio, int tamanho)
{
    const QString parte = texto.mid(inicio, tamanho);
    bool ok = false;
    const int valor = parte.trimmed().toInt(&ok, 10);
    if (!ok || parte.endsWith(QLatin1Char(' ')) || parte.contains(QLatin1Char('+')))
        throw ErroConversao(parte);
    return valor;
}
