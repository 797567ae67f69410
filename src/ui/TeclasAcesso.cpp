/*
 * Gives menu captions their '&' marks, one menu level at a time. Atribuir works on a single list
 * of actions and the two public functions walk down the submenus, so a key has to be unique only
 * among the items of its own list. Captions that already carry a mark are left alone, which makes
 * repeated runs harmless.
 */
#include "TeclasAcesso.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QSet>

namespace {

// The letter a caption marks with '&' ("&&" is an ampersand), or a null
// character.
QChar TeclaMarcada(const QString &texto)
{
    for (qsizetype i = 0; i + 1 < texto.size(); ++i) {
        if (texto.at(i) != QLatin1Char('&'))
            continue;
        if (texto.at(i + 1) != QLatin1Char('&'))
            return texto.at(i + 1).toLower();
        // Steps over the second half of "&&", which would otherwise be taken for the start of a
        // mark.
        ++i;
    }
    return QChar();
}

// Where the key goes in the caption, -1 when every letter is taken.
qsizetype PosicaoLivre(const QString &texto, const QSet<QChar> &usadas)
{
    const auto livre = [&](qsizetype i) {
        const QChar c = texto.at(i);
        return c.isLetterOrNumber() && c != QLatin1Char('&') && !usadas.contains(c.toLower());
    };
    // Word initials come first: with "s" taken, "Salvar como" gets its key at position 7, the "c".
    // Only then does the second loop accept a letter inside a word.
    for (qsizetype i = 0; i < texto.size(); ++i)
        if ((i == 0 || texto.at(i - 1).isSpace()) && livre(i))
            return i;
    for (qsizetype i = 0; i < texto.size(); ++i)
        if (livre(i))
            return i;
    return -1;
}

void Atribuir(const QList<QAction *> &itens)
{
    // The marked keys are gathered before any is given out, so an unmarked item cannot take the
    // key of a marked one further down.
    QSet<QChar> usadas;
    for (const QAction *item : itens)
        if (const QChar tecla = TeclaMarcada(item->text()); !tecla.isNull())
            usadas.insert(tecla);
    for (QAction *item : itens) {
        const QString texto = item->text();
        if (item->isSeparator() || texto.isEmpty() || !TeclaMarcada(texto).isNull())
            continue;
        const qsizetype posicao = PosicaoLivre(texto, usadas);
        if (posicao < 0)
            continue;
        usadas.insert(texto.at(posicao).toLower());
        item->setText(QString(texto).insert(posicao, QLatin1Char('&')));
    }
}

} // namespace

void AtribuirTeclasAcesso(QMenu *menu)
{
    Atribuir(menu->actions());
    for (QAction *item : menu->actions())
        if (item->menu())
            AtribuirTeclasAcesso(item->menu());
    // Items added later (the list of open windows) get theirs when it opens.
    QObject::connect(menu, &QMenu::aboutToShow, menu, [menu] { Atribuir(menu->actions()); });
}

void AtribuirTeclasAcesso(QMenuBar *barra)
{
    Atribuir(barra->actions());
    for (QAction *item : barra->actions())
        if (item->menu())
            AtribuirTeclasAcesso(item->menu());
}
