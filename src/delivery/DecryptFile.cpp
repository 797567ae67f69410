/*
 * Restores the plain copy of a file by combining its content with a password. Executar clears the
 * last result, runs Decifrar and keeps the outcome for the caller to query. The password must be
 * set beforehand with setSenha, or the run fails with the length message.
 */
#include "DecryptFile.h"

#include "ArquivoSistema.h"
#include "DeliveryError.h"
#include "GravacaoSegura.h"
#include "interaction/Presenter.h"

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
    // The throw leaves the earlier password in force.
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
        // The message is stored before the rethrow, so MsgErro serves in both modes.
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

    QString erro;
    ArquivoSistema origem;
    if (!origem.Abrir(ArquivoOriginal, ArquivoSistema::Modo::Leitura, &erro))
        throw DeliveryError(erro);
    // The plain copy appears only whole: a failure leaves nothing behind.
    GravacaoSegura destino(ArquivoDestino);
    if (!destino.Criar(&erro))
        throw DeliveryError(erro);

    // The header byte is not part of the content; an empty file has none either.
    char cabecalho = 0;
    if (origem.Ler(&cabecalho, 1, &erro) < 0)
        throw DeliveryError(erro);

    const QByteArray senha = m_senha.toLatin1();
    const int tamanho = static_cast<int>(senha.size());
    // A three-letter password is used in the order 1, 2, 3, 2, 1, 2, 3: the end letters are not
    // repeated at the turns. Both variables live outside the loop because the walk continues from
    // block to block.
    int k = 1;
    int passo = 1;
    QByteArray bloco;
    do {
        // Content of exactly 1024 bytes takes a third pass that reads nothing and ends the loop.
        bloco.resize(TamanhoBloco);
        const qint64 lidos = origem.Ler(bloco.data(), TamanhoBloco, &erro);
        if (lidos < 0)
            throw DeliveryError(erro);
        bloco.resize(lidos);
        presenter().processEvents();
        for (char &byte : bloco) {
            byte = static_cast<char>(byte ^ senha.at(k - 1));
            if (k == tamanho)
                passo = -1;
            if (k == 1)
                passo = 1;
            k += passo;
        }
        if (!destino.Gravar(bloco.constData(), bloco.size(), &erro))
            throw DeliveryError(erro);
        presenter().processEvents();
    } while (bloco.size() == TamanhoBloco);

    if (!destino.Confirmar(&erro))
        throw DeliveryError(erro);
}
