#pragma once

#include <QString>

// The receipt JUX leaves after a successful transfer, one text per element.
struct TProtocoloJUX
{
    QString operadora;
    QString tipo_Arquivo;
    QString arquivo;
    QString dataTransmissao;
    QString protocoloTX;
    QString aplicativo;
    QString informacoesArquivo;
    QString clienteTransmissao;
};

// Hands a submission file to JUX, ZIV's transmission program: writes its
// enciphered parameter file, starts it, waits for it and reads its receipt.
class TJUX
{
public:
    static inline const QString VersaoComponente = QStringLiteral("1.0");
    static inline const QString DataComponente = QStringLiteral("11/05/2006 17:26");

    // Result codes of Transmitir.
    static constexpr int Transferido = 0;
    static constexpr int FalhaNaoIdentificada = 1;

    // 0 when JUX transferred the file; 2 to 6 for JUX's exit codes 1 to 5;
    // 1 for any other. Raises DeliveryError when JUX cannot be reached.
    int Transmitir(const QString &codigoOperadora, const QString &senha, const QString &arquivo,
                   const QString &nomeProtocolo, const QString &siglaAplicativo, const QString &versao,
                   const QString &vazio1, const QString &crc, const QString &vazio2, const QString &vazio3);

    // The receipt of the last successful transfer; cleared by each Transmitir.
    const TProtocoloJUX &Protocolo() const { return m_protocolo; }

    // The full path of JUX's executable, from the "PATH" value of
    // SOFTWARE\ZIV\JUX: the system-wide settings first, the user's second.
    static QString LocalizarPrograma();

    // Why JUX cannot be given this password: it holds the separator of the
    // parameter line or a character outside Windows-1252. Empty when it can.
    static QString RecusaSenha(const QString &senha);

    // The parameter file's name for this operator and tick count.
    static QString NomeArquivoParametros(const QString &codigoOperadora, qint64 ticks);

private:
    QString GravarParametros(const QString &codigoOperadora, const QString &linha);
    void LerProtocolo(const QString &programa, const QString &nomeProtocolo);

    TProtocoloJUX m_protocolo;
};
