#pragma once

#include "data/ClientDataSet.h"
#include "report/Report.h"

#include <QList>
#include <QPageLayout>
#include <QString>
#include <optional>

// A column the generic report may print: its title, the dataset field it
// shows and whether it is printed.
struct ColunaRelatorio
{
    QString titulo;
    QString campo;
    bool marcada = true;
};

// The generic list report: any dataset printed as columns laid out at run
// time from a list of titled fields, with a header of title, subtitle, page
// and date, the row count at the end and the system's name at the foot.
class TqrpRelatorioGenerico
{
public:
    TqrpRelatorioGenerico();
    // Takes the dataset back to the row it was on when it was given.
    ~TqrpRelatorioGenerico();
    TqrpRelatorioGenerico(const TqrpRelatorioGenerico &) = delete;
    TqrpRelatorioGenerico &operator=(const TqrpRelatorioGenerico &) = delete;

    // Remembers the dataset's current row and goes to the first one.
    void DefinirDataSet(ClientDataSet *dataSet);
    ClientDataSet *DataSet() const { return m_dataSet; }

    QString Titulo;
    QString Subtitulo;
    QString NomeSistema;
    bool SeparadorLinha = false;
    bool SeparadorCor = false;
    // Not informed until the caller gives one; an empty list prints no columns.
    std::optional<QList<ColunaRelatorio>> ListaCampos;
    QPageLayout::Orientation Orientacao = QPageLayout::Portrait;

    // Lays the marked columns side by side (once; later calls only answer
    // again). False, after warning the user, when they are wider than the
    // page. Throws ReportError when the dataset or the column list is missing.
    bool MontarColunas();
    // Shows the report in the program's preview; returns when it is closed.
    void Visualizar();

    Report &relatorio() { return m_report; }

    // Design pixels between two columns, and the least a memo column takes.
    static constexpr int EspacoEntreColunas = 2;
    static constexpr int LarguraMinimaMemo = 150;
    static constexpr int PixelsPorCaractere = 9;
    // Light grey of every other row.
    static QColor CorAlternada();

private:
    void MontarCabecalho();
    void MontarRodape();
    bool ColocarColunas();

    Report m_report;
    ClientDataSet *m_dataSet = nullptr;
    Bookmark m_linhaOriginal = 0;
    bool m_temLinhaOriginal = false;
    std::optional<bool> m_cabe;
    int m_registrosImpressos = 0;
};
