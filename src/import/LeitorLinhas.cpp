/*
 * Splits a file into lines while holding one 64 KiB block and the start of the current line. abrir
 * must succeed first; proxima then searches the block for LF and calls lerBloco whenever the block
 * is used up, so a line may span several blocks. The blank and invalid-byte tests cover the whole
 * line, even the part that is not kept. Each block read is followed by a check that the file is
 * still the one opened.
 */
#include "LeitorLinhas.h"

#include "ErroLeituraArquivo.h"
#include "text/FailureText.h"
#include "text/Windows1252.h"

#include <QFileInfo>
#include <array>
#include <cerrno>
#include <cstring>

namespace {

// Bytes that stand for no character: NUL and the five positions
// Windows-1252 leaves undefined.
constexpr std::array<bool, 256> BytesInvalidos = [] {
    std::array<bool, 256> invalidos{};
    for (const unsigned char b : {0x00, 0x81, 0x8D, 0x8F, 0x90, 0x9D})
        invalidos[b] = true;
    return invalidos;
}();

// The unsigned parameter makes bytes from 0x80 up index the table as 128 to 255, not as negative
// numbers.
bool byteInvalido(unsigned char b)
{
    return BytesInvalidos[b];
}

// A replacement file shows by its device or inode, a change in place by size or modification time.
bool mesmoEstado(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size
           && a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

} // namespace

LeitorLinhas::LeitorLinhas(const QString &nomeArquivo, int limiteColunas)
    : m_nomeArquivo(nomeArquivo), m_limiteColunas(limiteColunas), m_arquivo(nomeArquivo)
{
}

bool LeitorLinhas::abrir()
{
    if (QFileInfo(m_nomeArquivo).isDir())
        return false;
    if (!m_arquivo.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return false;
    // Taken from the open handle, not the name, so the state belongs to the file that will be
    // read.
    if (::fstat(m_arquivo.handle(), &m_estadoInicial) != 0 || !S_ISREG(m_estadoInicial.st_mode)) {
        m_arquivo.close();
        return false;
    }
    m_bloco.reserve(TamanhoBloco);
    return true;
}

bool LeitorLinhas::lerBloco()
{
    // Counts the old block before it is overwritten: 0 on the first call, 65536 on the second
    // after a full block.
    m_antesDoBloco += m_bloco.size();
    m_bloco.resize(TamanhoBloco);
    const qint64 lidos = m_arquivo.read(m_bloco.data(), TamanhoBloco);
    if (lidos < 0) {
        // Copied at once, since building the message may change errno.
        const int erro = errno;
        throw ErroLeituraArquivo(FailureText::joinCause(
            QStringLiteral("Não foi possível ler o arquivo na linha %1").arg(m_numeroLinha + 1),
            FailureText::systemCause(erro)));
    }
    m_bloco.resize(lidos);
    m_posicao = 0;
    // Runs before a byte of the block is used, and also at the end of the file, when nothing was
    // read.
    verificarArquivo();
    return lidos > 0;
}

// The open file must still be the one at its name, as it was when opened.
void LeitorLinhas::verificarArquivo() const
{
    struct stat pelaAbertura {};
    struct stat peloNome {};
    if (::stat(QFile::encodeName(m_nomeArquivo).constData(), &peloNome) != 0)
        throw ErroLeituraArquivo(
            QStringLiteral("O arquivo deixou de existir enquanto era lido (linhas lidas: %1).").arg(m_numeroLinha));
    // The handle reveals writes to the open file, the name reveals another file put in its place.
    if (::fstat(m_arquivo.handle(), &pelaAbertura) != 0 || !mesmoEstado(pelaAbertura, m_estadoInicial)
        || !mesmoEstado(peloNome, m_estadoInicial))
        throw ErroLeituraArquivo(
            QStringLiteral("O arquivo foi alterado enquanto era lido (linhas lidas: %1).").arg(m_numeroLinha));
}

bool LeitorLinhas::proxima(LinhaArquivo &linha)
{
    // One byte more than kept, so that a CR ending a short line can be dropped.
    QByteArray &guardado = linha.bytes;
    guardado.resize(0);
    guardado.reserve(m_limiteColunas + 1);
    qint64 comprimento = 0;
    bool haLinha = false;
    linha.emBranco = true;
    linha.colunaInvalida = 0;
    // Also right when the block is used up: its end is the next block's start.
    linha.posicao = m_antesDoBloco + m_posicao;

    for (;;) {
        if (m_posicao >= m_bloco.size() && !lerBloco())
            break;
        // Set only once a byte is there, so a final LF brings no extra empty line.
        haLinha = true;
        const char *inicio = m_bloco.constData() + m_posicao;
        const qsizetype disponivel = m_bloco.size() - m_posicao;
        const char *fimLinha = static_cast<const char *>(std::memchr(inicio, '\n', disponivel));
        const qsizetype tamanho = fimLinha ? fimLinha - inicio : disponivel;
        const auto *b = reinterpret_cast<const unsigned char *>(inicio);
        // Columns count on across blocks: with 100 bytes of the line already passed, a bad byte at
        // index 4 is column 105.
        for (qsizetype i = 0; linha.colunaInvalida == 0 && i < tamanho; ++i)
            if (byteInvalido(b[i]))
                linha.colunaInvalida = int(comprimento + i + 1);
        for (qsizetype i = 0; linha.emBranco && i < tamanho; ++i)
            if (b[i] > 0x20)
                linha.emBranco = false;
        const qsizetype aGuardar = qMin<qsizetype>(tamanho, m_limiteColunas + 1 - guardado.size());
        if (aGuardar > 0)
            guardado.append(inicio, aGuardar);
        comprimento += tamanho;
        m_posicao += tamanho;
        if (fimLinha) {
            ++m_posicao;
            break;
        }
    }
    if (!haLinha)
        return false;

    // With a limit of 10, ten characters and a CR are 11 bytes, all kept, and the CR goes. Of a
    // longer line the eleventh byte is no line end, so it is just cut off.
    if (comprimento == guardado.size() && guardado.endsWith('\r'))
        guardado.chop(1);
    guardado.truncate(m_limiteColunas);
    linha.texto = Windows1252::decode(guardado);
    ++m_numeroLinha;
    return true;
}
