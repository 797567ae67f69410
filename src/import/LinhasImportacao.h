#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
#include <QString>
#include <deque>

// The line store of an import: the file's non-blank lines in file order,
// each with the plan it belongs to once the loading knows it, and a cursor
// walked like a table's (first, next, eof; recNo is 1 for the first line).
// The lines stay in the file: the store keeps where each one begins, how
// many of its bytes count (at most TamanhoLinha) and a fingerprint of those
// bytes, and reads a line again through a window of the file when the cursor
// comes to it, so a file of a million lines costs some 16 MB. A line that no
// longer has the bytes it was read with, because the file was changed after
// it was read, is refused with ErroLeituraArquivo rather than taken.
class LinhasImportacao
{
public:
    static constexpr int TamanhoLinha = 150;

    // Forgets every line and lets the file go.
    void clear();
    // Forgets every line and takes them from that file from now on; false
    // when it cannot be opened for reading.
    bool abrir(const QString &nomeArquivo);
    // Adds a line at the end: the bytes the file holds at that position,
    // as they were read; bytes beyond TamanhoLinha are not kept.
    void append(qint64 posicao, QByteArrayView bytes);
    int recordCount() const { return int(m_linhas.size()); }

    void first() { setRecNo(1); }
    void last() { setRecNo(recordCount()); }
    void next();
    // After the last line, or when there is none.
    bool eof() const { return m_atual >= recordCount(); }
    // The current line's number, 1 for the first; 0 when there is none.
    int recNo() const { return eof() ? recordCount() : m_atual + 1; }
    // Goes to the line of that number, kept between the first and the last.
    void setRecNo(int numero);

    // The current line's text. Past the last line the last one stays
    // current, as in a table; with no lines it is empty. Throws
    // ErroLeituraArquivo when the line cannot be read again as it was read.
    const QString &linha() const;
    // The plan the current line belongs to; 0 until it is told.
    int idPlanoAntigo() const { return recordCount() == 0 ? 0 : m_linhas[size_t(recNo() - 1)].idPlano; }
    void setIdPlanoAntigo(int idPlano);

private:
    // Sixteen bytes a line.
    struct Linha
    {
        quint64 posicao : 56;
        quint64 tamanho : 8;
        quint32 impressao;
        qint32 idPlano;
    };
    static constexpr qint64 TamanhoJanela = 256 * 1024;

    static quint32 Impressao(QByteArrayView bytes);
    QByteArrayView BytesDaLinha(const Linha &linha, int numero) const;

    // A deque grows by blocks: no copy of every line, and no spare half, as
    // a vector's doubling would have.
    std::deque<Linha> m_linhas;
    int m_atual = 0;
    mutable QFile m_arquivo;
    mutable QByteArray m_janela;
    mutable qint64 m_inicioJanela = 0;
    mutable int m_decodificada = -1;
    mutable QString m_texto;
};
