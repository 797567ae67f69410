#pragma once

class QMenu;
class QMenuBar;

// Access keys (Alt+letter) for a menu bar's menus and, in each menu, for its
// items, chosen where a caption names none: the first free initial of one
// of its words, else its first free letter or digit. Keys a caption already
// names are kept and not given to another. Menus whose items change are
// given keys again each time they open.
void AtribuirTeclasAcesso(QMenuBar *barra);
void AtribuirTeclasAcesso(QMenu *menu);
