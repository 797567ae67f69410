/*
 * Searches the application's top-level widgets by object name, not by class, and returns the first
 * match's title.
 */
#include "JanelaPrincipal.h"

#include <QApplication>
#include <QWidget>

QString LegendaJanelaPrincipal()
{
    const auto janelas = QApplication::topLevelWidgets();
    for (const QWidget *janela : janelas)
        if (janela->objectName() == QLatin1String("frmMenuPrincipal"))
            return janela->windowTitle();
    return QString();
}
