#pragma once

#include <QIcon>
#include <QString>

// The program's action and window icons: SVG drawings in data/icones,
// compiled into the resources and rendered by Qt's SVG icon engine, sharp
// at any size and screen scale.
namespace Icones {

// The icon drawn in data/icones/<nome>.svg. An unknown name is a programming
// error: a debug build stops on it; otherwise it gives an empty icon and a
// warning.
QIcon icone(const QString &nome);

}
