#pragma once

#include <QByteArrayView>
#include <QString>
#include <memory>
#include <vector>

// The line store of an import: the file's non-blank lines in file order,
// each with the plan it belongs to once the loading knows it, and a cursor
// walked like a table's (first, next, eof; recNo is 1 for the first line).
// A line is kept as the Windows-1252 bytes it was read as, at most
// TamanhoLinha of them, packed in large blocks: a file of a million lines
// costs little more than its own size. The current line is decoded once,
// when the cursor comes to it.
class LinhasImportacao
{
public:
    static constexpr int TamanhoLinha = 150;

    // Forgets every line.
    void clear();
    // Adds a line at the end; bytes beyond TamanhoLinha are dropped.
    void append(QByteArrayView bytes);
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
    // current, as in a table; with no lines it is empty.
    const QString &linha() const;
    // The plan the current line belongs to; 0 until it is told.
    int idPlanoAntigo() const { return recordCount() == 0 ? 0 : m_linhas[size_t(recNo() - 1)].idPlano; }
    void setIdPlanoAntigo(int idPlano);

private:
    struct Linha
    {
        int bloco;
        int inicio;
        int tamanho;
        int idPlano;
    };
    static constexpr int TamanhoBloco = 1 << 20;

    std::vector<std::unique_ptr<char[]>> m_blocos;
    int m_usadoNoBloco = TamanhoBloco;
    std::vector<Linha> m_linhas;
    int m_atual = 0;
    mutable int m_decodificada = -1;
    mutable QString m_texto;
};
