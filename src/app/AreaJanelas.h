#pragma once

#include <QMdiArea>
#include <QSvgRenderer>

// The main window's area for its child windows, with a drawing behind them
// that fills the whole area whatever its size.
class AreaJanelas : public QMdiArea
{
    Q_OBJECT

public:
    explicit AreaJanelas(QWidget *parent = nullptr);

    // The drawing (an SVG file or resource) shown behind the child windows.
    void DefinirImagemFundo(const QString &arquivo);
    bool PossuiImagemFundo() const { return m_fundo.isValid(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QSvgRenderer m_fundo;
};
