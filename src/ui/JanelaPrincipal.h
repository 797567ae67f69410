#pragma once

#include <QString>

// The caption of the program's main window ("frmMenuPrincipal"), which the
// reports print in their page header; empty while there is none.
QString LegendaJanelaPrincipal();
