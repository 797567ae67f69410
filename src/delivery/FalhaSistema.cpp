#include "FalhaSistema.h"

#include "DeliveryError.h"

#include <QFileInfo>
#include <cerrno>
#include <cstring>

namespace FalhaSistema {

QString Causa(int erro, const QString &caminho)
{
    switch (erro) {
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("não há espaço livre no disco");
    case EFBIG:
        return QStringLiteral("o arquivo excede o tamanho máximo permitido");
    case EACCES:
    case EPERM:
        return QStringLiteral("não há permissão de acesso");
    case EROFS:
        return QStringLiteral("o disco não permite gravação");
    case ENOENT:
    case ENOTDIR: {
        const QString pasta = QFileInfo(caminho).absolutePath();
        if (!QFileInfo(pasta).isDir())
            return QStringLiteral("a pasta \"%1\" não existe").arg(pasta);
        return QStringLiteral("o arquivo não existe");
    }
    case EISDIR:
        return QStringLiteral("o nome é de uma pasta, não de um arquivo");
    case ENAMETOOLONG:
        return QStringLiteral("o nome do arquivo é longo demais");
    case EIO:
        return QStringLiteral("houve uma falha de leitura ou gravação no disco");
    default:
        return QStringLiteral("o sistema informou o erro número %1").arg(erro);
    }
}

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
    return comDetalhe(QStringLiteral("Não foi possível %1 o arquivo \"%2\": %3.").arg(acao, caminho, Causa(erro, caminho)),
                      QString::fromLocal8Bit(std::strerror(erro)));
}

}
