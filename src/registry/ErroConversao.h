#pragma once

#include <QString>
#include <stdexcept>

// A part of a stored value that should hold digits and does not: the batch
// check that reads it stops, and its caller reports the run as failed.
class ErroConversao : public std::runtime_error
{
public:
    explicit ErroConversao(const QString &valor);
    const QString &mensagem() const { return m_mensagem; }

private:
    QString m_mensagem;
};

// The characters [inicio, inicio + tamanho) of texto read as a whole number;
// leading blanks are allowed. Throws ErroConversao naming the part.
int ParteInteira(const QString &texto, int inicio, int tamanho);
