#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <sys/stat.h>

// One line of an import file as the reader keeps it.
struct LinhaArquivo
{
    // The line's first characters (as many as the reader keeps), without
    // its line end, as read and decoded.
    QByteArray bytes;
    QString texto;
    // Where the line begins in the file, in bytes from its start.
    qint64 posicao = 0;
    // The whole line holds nothing but blanks: spaces and control characters
    // such as a tab or a stray CR.
    bool emBranco = true;
    // The first column holding a NUL byte or a byte Windows-1252 leaves
    // undefined; 0 when there is none.
    int colunaInvalida = 0;
};

// Reads a Windows-1252 text file line by line through a buffer of fixed
// size. A line ends with LF or CR LF; a last line without a line end is
// still a line. Only the first limiteColunas characters of a line are kept,
// so a line of any length costs no more memory than that. A file that is
// changed, replaced or removed while it is read stops the reading.
class LeitorLinhas
{
public:
    LeitorLinhas(const QString &nomeArquivo, int limiteColunas);

    // False when the file cannot be opened for reading: missing, a folder,
    // no permission.
    bool abrir();
    // The next line; false after the last. Throws ErroLeituraArquivo when
    // the file cannot be read on, naming the line being read.
    bool proxima(LinhaArquivo &linha);
    // The file's number of the line last given: 1 for the first.
    int numeroLinha() const { return m_numeroLinha; }

    static constexpr qint64 TamanhoBloco = 64 * 1024;

private:
    bool lerBloco();
    void verificarArquivo() const;

    QString m_nomeArquivo;
    int m_limiteColunas;
    QFile m_arquivo;
    QByteArray m_bloco;
    // The file's bytes before the block, and the position in the block.
    qint64 m_antesDoBloco = 0;
    qsizetype m_posicao = 0;
    int m_numeroLinha = 0;
    struct stat m_estadoInicial{};
};
