#pragma once

#include <QIcon>

// The glyphs of the report preview's tool bar, drawn here so that they look
// the same whatever icon theme the desktop has.
namespace IconesPreview {

enum class Icone {
    Retrato,
    Paisagem,
    Zoom,
    Salvar,
    Carregar,
    Html,
    Txt,
    Csv,
    Pdf,
    Anterior,
    Proxima,
    EscolherPagina,
    ConfigurarImpressora,
    Imprimir,
    Sair,
};

QIcon icone(Icone qual);

}
