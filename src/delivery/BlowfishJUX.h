#pragma once

#include <QByteArray>
#include <QString>

// The published Blowfish cipher in ECB mode, as JUX expects its parameter
// file: text padded with NUL bytes to whole 8-byte blocks, each block
// enciphered on its own.
class TBlowfishJUX
{
public:
    // A key of 1 to 56 bytes.
    explicit TBlowfishJUX(const QByteArray &chave);

    QByteArray Cifrar(const QByteArray &texto) const;

private:
    QByteArray m_chave;
};

// The parameter line as JUX reads it: enciphered with the JUX key, each byte
// written as two capital letters, low four bits first ("A" + nibble).
QString CifrarTexto(const QString &texto);
