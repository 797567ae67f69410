#pragma once

#include <QDateTime>
#include <QImage>
#include <QSizeF>
#include <QString>

class ReportBand;

// The page header the program's reports share: the maker's logo and web
// address, an additional line, the main window's caption, a rule, the
// report's title, and at the right the date and time of issue and the page
// number.
struct CabecalhoFabricante
{
    QString linhaAdicional;
    QString legendaJanelaPrincipal;
    QString titulo;
    QDateTime emissao = QDateTime::currentDateTime();
    // The web address at the top; the maker's when empty.
    QString endereco = QString();

    // Lays the header out at the top of the band, over the given width in
    // millimetres, and makes the band tall enough for it; gives the header's
    // height, below which a report may add lines of its own.
    double Montar(ReportBand &band, double largura) const;
};

// The maker's logo drawn for print at the given size in millimetres.
QImage LogotipoFabricante(const QSizeF &milimetros);
