#include "DecryptFile.h"

#include "DeliveryError.h"
#include "interaction/Presenter.h"

#include <QFile>

namespace {
constexpr int TamanhoMinimoSenha = 3;
constexpr int TamanhoMaximoSenha = 25;
const QString MensagemTamanhoSenha = QStringLiteral("A senha deve ter de 3 a 25 caracteres");
}

void TDecryptFile::setSenha(const QString &senha)
{
    if (senha.isEmpty()) {
        m_senha.clear();
        m_usarSenha = false;
        return;
    }
    if (senha.size() >= TamanhoMinimoSenha && senha.size() <= TamanhoMaximoSenha) {
        m_senha = senha;
        m_usarSenha = true;
        return;
    }
    if (m_usarSenha)
        throw DeliveryError(MensagemTamanhoSenha);
    m_senha.clear();
}

void TDecryptFile::Executar()
{
    m_sucesso = false;
    m_msgErro.clear();
    try {
        Decifrar();
        m_sucesso = true;
    } catch (const DeliveryError &erro) {
        m_msgErro = erro.message();
        if (ExcecaoErro)
            throw;
    }
}

void TDecryptFile::Decifrar()
{
    // Only the password walk exists here: the files this program reads were
    // all enciphered with a password.
    if (!m_usarSenha)
        throw DeliveryError(MensagemTamanhoSenha);

    QFile origem(ArquivoOriginal);
    if (!origem.open(QIODevice::ReadOnly))
        throw DeliveryError(QStringLiteral("Não foi possível abrir o arquivo \"%1\": %2")
                                .arg(ArquivoOriginal, origem.errorString()));
    QFile destino(ArquivoDestino);
    if (!destino.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw DeliveryError(QStringLiteral("Não foi possível criar o arquivo \"%1\": %2")
                                .arg(ArquivoDestino, destino.errorString()));

    char cabecalho = 0;
    if (!origem.getChar(&cabecalho))
        throw DeliveryError(QStringLiteral("O arquivo \"%1\" está vazio.").arg(ArquivoOriginal));

    const QByteArray senha = m_senha.toLatin1();
    const int tamanho = static_cast<int>(senha.size());
    int k = 1;
    int passo = 1;
    QByteArray bloco;
    do {
        bloco = origem.read(TamanhoBloco);
        if (origem.error() != QFileDevice::NoError)
            throw DeliveryError(QStringLiteral("Erro ao ler o arquivo \"%1\": %2")
                                    .arg(ArquivoOriginal, origem.errorString()));
        presenter().processEvents();
        for (char &byte : bloco) {
            byte = static_cast<char>(byte ^ senha.at(k - 1));
            if (k == tamanho)
                passo = -1;
            if (k == 1)
                passo = 1;
            k += passo;
        }
        if (destino.write(bloco) != bloco.size())
            throw DeliveryError(QStringLiteral("Erro ao gravar o arquivo \"%1\": %2")
                                    .arg(ArquivoDestino, destino.errorString()));
        presenter().processEvents();
    } while (bloco.size() == TamanhoBloco);

    if (!destino.flush())
        throw DeliveryError(QStringLiteral("Erro ao gravar o arquivo \"%1\": %2")
                                .arg(ArquivoDestino, destino.errorString()));
}
