#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>

// A statement with named parameters (":ID_PLANO_ANTIGO") rewritten for
// positional binding. Names are found only outside quoted text, quoted
// identifiers and comments; "::" is not a parameter.
struct ParsedStatement
{
    QString sql;       // the statement with "?" in place of each parameter
    QStringList names; // one per "?", in order; a name may repeat
};

ParsedStatement parseStatement(const QString &sql);

// The distinct names, in order of first appearance.
QStringList paramNames(const QString &sql);

// Values of named parameters; names are not case-sensitive.
class Params
{
public:
    void setValue(const QString &name, const QVariant &value);
    QVariant value(const QString &name) const;
    bool contains(const QString &name) const;
    QStringList names() const;
    int count() const { return int(m_items.size()); }
    void clear() { m_items.clear(); }
    // Keeps exactly these names, in this order, with the values they had.
    void assignNames(const QStringList &names);

private:
    int indexOf(const QString &name) const;
    QList<QPair<QString, QVariant>> m_items;
};
