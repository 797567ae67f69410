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
    // Most columns of a file hold nothing but digits, read here in place;
    // anything else takes the general conversion below, with its rules on
    // blanks and signs.
    if (inicio >= 0 && tamanho > 0 && tamanho <= 9 && inicio + tamanho <= texto.size()) {
        int valor = 0;
        const QChar *c = texto.constData() + inicio;
        int i = 0;
        for (; i < tamanho && c[i] >= QLatin1Char('0') && c[i] <= QLatin1Char('9'); ++i)
            valor = valor * 10 + (c[i].unicode() - u'0');
        if (i == tamanho)
            return valor;
    }
    const QString parte = texto.mid(inicio, tamanho);
    bool ok = false;
    const int valor = parte.trimmed().toInt(&ok, 10);
    if (!ok || parte.endsWith(QLatin1Char(' ')) || parte.contains(QLatin1Char('+')))
        throw ErroConversao(parte);
    return valor;
}
