/*
 * Enciphers text with libgcrypt's Blowfish and spells the result in letters. CifrarTexto takes the
 * key from the installation settings, encodes the text as Windows-1252, passes it to the class and
 * converts each resulting byte. A key of the wrong length or a library error is raised as
 * DeliveryError.
 */
#include "BlowfishJUX.h"

#include "DeliveryError.h"
#include "settings/InstallationSettings.h"
#include "text/Windows1252.h"

#include <gcrypt.h>

namespace {

constexpr int TamanhoBloco = 8;

void garantirBiblioteca()
{
    // libgcrypt wants the version check before other calls; the static initialiser runs both steps
    // once, even with several threads.
    static const bool iniciada = [] {
        gcry_check_version(nullptr);
        gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
        return true;
    }();
    (void)iniciada;
}

[[noreturn]] void falhar(gcry_error_t erro)
{
    throw DeliveryError(QStringLiteral("Blowfish: %1").arg(QString::fromUtf8(gcry_strerror(erro))));
}

} // namespace

TBlowfishJUX::TBlowfishJUX(const QByteArray &chave) : m_chave(chave)
{
    if (chave.isEmpty() || chave.size() > 56)
        throw DeliveryError(QStringLiteral("Blowfish: Key must be between 1 and 56 bytes long"));
}

QByteArray TBlowfishJUX::Cifrar(const QByteArray &texto) const
{
    if (texto.isEmpty())
        return {};
    garantirBiblioteca();

    QByteArray blocos = texto;
    // 13 bytes gain three NULs to make 16; a text of exactly 16 gains none.
    if (const qsizetype resto = blocos.size() % TamanhoBloco)
        blocos.append(TamanhoBloco - resto, '\0');

    gcry_cipher_hd_t cifra = nullptr;
    if (const gcry_error_t erro = gcry_cipher_open(&cifra, GCRY_CIPHER_BLOWFISH, GCRY_CIPHER_MODE_ECB, 0))
        falhar(erro);
    const gcry_error_t erroChave = gcry_cipher_setkey(cifra, m_chave.constData(), static_cast<size_t>(m_chave.size()));
    // A null input makes the library encipher the buffer in place. Errors wait until the handle is
    // closed, because falhar throws.
    const gcry_error_t erroCifra =
        erroChave ? erroChave : gcry_cipher_encrypt(cifra, blocos.data(), static_cast<size_t>(blocos.size()), nullptr, 0);
    gcry_cipher_close(cifra);
    if (erroCifra)
        falhar(erroCifra);
    return blocos;
}

QString CifrarTexto(const QString &texto)
{
    const TBlowfishJUX blowfish(InstallationSettings::chaveJUX().toLatin1());
    const QByteArray cifrado = blowfish.Cifrar(Windows1252::encode(texto));
    QString letras;
    letras.reserve(cifrado.size() * 2);
    for (const char c : cifrado) {
        // Without the cast, a signed char above 0x7F would shift as a negative number. 0x4B
        // becomes "LE": 11 gives L, then 4 gives E.
        const auto byte = static_cast<unsigned char>(c);
        letras += QLatin1Char(static_cast<char>('A' + (byte & 0x0F)));
        letras += QLatin1Char(static_cast<char>('A' + (byte >> 4)));
    }
    return letras;
}
