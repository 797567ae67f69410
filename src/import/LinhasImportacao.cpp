/*
 * Records where each line of the file lies and brings back the text of the line under the cursor.
 * After abrir, append stores one entry per line; linha then goes through BytesDaLinha, which moves
 * the window when needed and compares the fingerprint before the bytes are decoded. The window,
 * the decoded text and the file position change even in const methods, so two threads must not
 * read one store at once.
 */
#include "LinhasImportacao.h"

#include "ErroLeituraArquivo.h"
#include "text/FailureText.h"
#include "text/Windows1252.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

void LinhasImportacao::clear()
{
    m_linhas.clear();
    m_linhas.shrink_to_fit();
    m_atual = 0;
    m_arquivo.close();
    m_janela = QByteArray();
    m_inicioJanela = 0;
    m_decodificada = -1;
    m_texto.clear();
}

bool LinhasImportacao::abrir(const QString &nomeArquivo)
{
    clear();
    m_arquivo.setFileName(nomeArquivo);
    return m_arquivo.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

// The fingerprint covers only the bytes kept, so a 200-byte line is checked on its first 150. The
// length must fit the entry's 8 bits, which caps TamanhoLinha at 255.
void LinhasImportacao::append(qint64 posicao, QByteArrayView bytes)
{
    const QByteArrayView guardados = bytes.first(std::min<qsizetype>(bytes.size(), TamanhoLinha));
    m_linhas.push_back({quint64(posicao), quint64(guardados.size()), Impressao(guardados), 0});
}

void LinhasImportacao::next()
{
    if (!eof())
        ++m_atual;
}

void LinhasImportacao::setRecNo(int numero)
{
    m_atual = std::clamp(numero, 1, std::max(recordCount(), 1)) - 1;
}

const QString &LinhasImportacao::linha() const
{
    if (recordCount() == 0) {
        static const QString nenhuma;
        return nenhuma;
    }
    const int indice = recNo() - 1;
    if (m_decodificada != indice) {
        m_texto = Windows1252::decode(BytesDaLinha(m_linhas[size_t(indice)], indice + 1));
        // Set only after decoding, so a throw leaves the cached text and its index in agreement.
        m_decodificada = indice;
    }
    return m_texto;
}

void LinhasImportacao::setIdPlanoAntigo(int idPlano)
{
    if (recordCount() > 0)
        m_linhas[size_t(recNo() - 1)].idPlano = idPlano;
}

// A fingerprint that tells a line's bytes from others it could have been
// changed into, taken eight bytes at a time: a general-purpose hash costs
// several times as much, and a line is looked at on every pass.
quint32 LinhasImportacao::Impressao(QByteArrayView bytes)
{
    constexpr quint64 Multiplicador = 0x9E3779B97F4A7C15ull;
    // The length seeds the value because the tail is padded with zeros: "A" and "A" plus a zero
    // byte give the same last word.
    quint64 h = quint64(bytes.size()) * Multiplicador;
    const char *p = bytes.data();
    qsizetype resta = bytes.size();
    const auto misturar = [&h](quint64 palavra) {
        h = (h ^ palavra) * Multiplicador;
        h ^= h >> 29;
    };
    for (; resta >= 8; p += 8, resta -= 8) {
        quint64 palavra;
        std::memcpy(&palavra, p, 8);
        misturar(palavra);
    }
    if (resta > 0) {
        quint64 palavra = 0;
        std::memcpy(&palavra, p, size_t(resta));
        misturar(palavra);
    }
    return quint32(h >> 32);
}

QByteArrayView LinhasImportacao::BytesDaLinha(const Linha &linha, int numero) const
{
    const qint64 posicao = qint64(linha.posicao);
    const qint64 tamanho = qint64(linha.tamanho);
    const qint64 fimJanela = m_inicioJanela + m_janela.size();
    // With a window over bytes 0 to 262143, a 150-byte line at 262100 ends at 262250, so the
    // window is read again starting at 262100.
    if (posicao < m_inicioJanela || posicao + tamanho > fimJanela) {
        m_janela.resize(TamanhoJanela);
        qint64 lidos = -1;
        if (m_arquivo.seek(posicao))
            lidos = m_arquivo.read(m_janela.data(), TamanhoJanela);
        if (lidos < 0) {
            const int erro = errno;
            m_janela.clear();
            throw ErroLeituraArquivo(FailureText::joinCause(
                QStringLiteral("Não foi possível ler o arquivo na linha %1").arg(numero),
                FailureText::systemCause(erro)));
        }
        m_janela.resize(lidos);
        m_inicioJanela = posicao;
    }
    const qint64 inicio = posicao - m_inicioJanela;
    // A file that has become shorter gives fewer bytes here, and the size comparison refuses the
    // line.
    const QByteArrayView bytes(m_janela.constData() + inicio, std::min<qint64>(tamanho, m_janela.size() - inicio));
    if (bytes.size() != tamanho || Impressao(bytes) != linha.impressao)
        throw ErroLeituraArquivo(
            QStringLiteral("O arquivo foi alterado durante a importação: a linha %1 não é mais a que foi lida.")
                .arg(numero));
    return bytes;
}
