#pragma once

#include "report/Report.h"

#include <QColor>

class ClientDataSet;

// The error report: the maker's page header, the column header, and one
// row per error line with its number and its message, wrapped. Rows
// alternate light grey and white so that the last row is always white.
class TqrpErros : public Report
{
public:
    // The light grey of the alternate rows.
    static const QColor CorAlternada;

    // Over the error list's fields Numero and Mensagem.
    TqrpErros(ClientDataSet &cdsErros, const QString &titulo, const QString &linhaAdicional,
              const QString &legendaJanelaPrincipal);

private:
    bool AntesDeImprimirLinha(ReportBand &band);

    ClientDataSet &m_erros;
    bool m_quantidadePar = false;
    bool m_cinza = false;
};
