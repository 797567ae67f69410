#pragma once

#include <QString>

// Turns an enciphered file (one header byte, then the content combined by
// exclusive or with a password walked forth and back) into its plain copy.
class TDecryptFile
{
public:
    QString ArquivoOriginal;
    QString ArquivoDestino;
    // When set, a failure of Executar is raised to the caller.
    bool ExcecaoErro = false;

    // 3 to 25 characters store the password; an empty text clears it. A
    // length outside that range raises while a password is in use and only
    // clears the password otherwise.
    void setSenha(const QString &senha);
    QString Senha() const { return m_senha; }
    bool UsarSenha() const { return m_usarSenha; }

    void Executar();
    bool SucessoExecucao() const { return m_sucesso; }
    QString MsgErro() const { return m_msgErro; }

    static constexpr int TamanhoBloco = 512;

private:
    void Decifrar();

    QString m_senha;
    bool m_usarSenha = false;
    bool m_sucesso = false;
    QString m_msgErro;
};
