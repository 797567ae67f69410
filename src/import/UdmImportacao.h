#pragma once

#include "data/ClientDataSet.h"

// The import's data module: the line store of the file being imported.
// Created by whoever runs an import and kept for that run.
class TdmImportacao
{
public:
    // Characters of a file line that the import keeps.
    static constexpr int TamanhoLinha = 150;

    TdmImportacao();

    // The file's non-blank lines in file order, one row per line: Linha, the
    // line cut to TamanhoLinha characters, and id_plano_antigo, the plan the
    // line belongs to once the loading knows it. Row n is the line number
    // every message of the import quotes.
    ClientDataSet cdsImportacao{QStringLiteral("cdsImportacao")};
};
