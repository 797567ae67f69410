#pragma once

#include "RotinasDUNO.h"

#include <QString>
#include <array>
#include <functional>

class LinhasImportacao;
class TOperadora;

// How many lines of each type digit the last reading found.
struct ContadoresLeitura
{
    // Lines whose column 4 holds the digit 1 to 8 (index 0 unused);
    // the digit-1 count is the header count.
    std::array<int, 9> tipo{};
    // Lines of digit 9 in phase 2 (its excluded diagnoses).
    int digito9Fase2 = 0;
    // Trailer lines: digit 9 in phases 1 and 3, digit 0 in phase 2.
    int trailler = 0;

    int header() const { return tipo[1]; }
};

// The first steps of an import attempt: reading the file into the line
// store with its structural checks, then checking its header and trailer.
// Every problem becomes one line of the attempt's error list, the same list
// the checks of the loaded records write to, in the order found; the window
// shows it and duno-cli prints it.
class LeituraImportacao
{
public:
    LeituraImportacao(LinhasImportacao &cdsImportacao, ListaErros &erros);

    // Called once per line read with the number of lines read so far, blank
    // ones included; the window shows it and lets pending events run.
    std::function<void(int linhasLidas)> ProgressoLeitura;

    // Reads the file into the line store. Yes when the reading found no
    // problem. A line whose columns 3-4 or type digit cannot be read stops
    // the reading with an error, after the problems found so far are in the
    // list; for a type digit UltimaMensagemErro tells which.
    bool LerArquivo(int fase, const QString &nomeArquivo);
    // Checks the first stored line against the operator. Yes when the error
    // list holds any line afterwards.
    bool CriticarHeader(int fase, const TOperadora &operadora);
    // Checks the last stored line and its counts. Yes when the error list
    // holds any line afterwards; the line store is left on its first line.
    bool CriticarTrailler(int fase);

    const ContadoresLeitura &Contadores() const { return m_contadores; }

private:
    void LerLinhas(int fase, const QString &nomeArquivo, QStringList &problemas);

    LinhasImportacao &m_cdsImportacao;
    ListaErros &m_erros;
    ContadoresLeitura m_contadores;
};

// The error list's line for a check that could not be completed.
QString LinhaErroVerificacao(const QString &texto);
