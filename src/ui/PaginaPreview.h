#pragma once

#include <QImage>
#include <QWidget>

class PreparedReport;

// One page of a prepared report as the preview shows it: white paper with a
// shadow, at a zoom where 100 per cent is the paper's real size on a
// 96-per-inch screen. The drawn page is kept until the page, the zoom or the
// report's page count changes, so that scrolling does not draw it again.
class PaginaPreview : public QWidget
{
    Q_OBJECT

public:
    static constexpr int Margem = 12;
    static constexpr int Sombra = 5;

    explicit PaginaPreview(QWidget *parent = nullptr);

    // Shows the page (index from 0) of the report, which must outlive this
    // widget or be replaced first; a page the report does not have yet
    // shows blank paper.
    void Mostrar(const PreparedReport *relatorio, int pagina, int zoom);
    // The page's drawing is out of date (its page numbers changed).
    void Redesenhar();

    // The paper's size on the screen at a zoom, and with its margin and shadow.
    QSize TamanhoPapel(int zoom) const;
    QSize TamanhoTotal(int zoom) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage DesenharPagina() const;

    const PreparedReport *m_relatorio = nullptr;
    int m_pagina = 0;
    int m_zoom = 100;
    QImage m_desenho;
};
