#pragma once

#include <QList>
#include <QString>

// An edit mask in the classic three-part form "mask;saveLiterals;blank",
// e.g. "AA\.AAA\.AAA\/AAAA\-99;0;1": L/l letter, A/a letter or digit, C/c any
// character, 0/9 digit, # digit or sign (upper case required, lower case
// optional), > and < change case, \ quotes the next character, everything
// else is a literal.
class EditMask
{
public:
    explicit EditMask(const QString &mask);

    bool isEmpty() const { return m_items.isEmpty(); }
    bool savesLiterals() const { return m_saveLiterals; }
    QChar blank() const { return m_blank; }

    // The stored value with the literals put in, as the mask shows it.
    QString formatText(const QString &value) const;
    // The value to store from the text shown: without the literals when the
    // mask does not save them, and without blanks at either end.
    QString valueFromText(const QString &text) const;
    // The same mask in QLineEdit::inputMask syntax.
    QString toInputMask() const;

private:
    struct Item
    {
        QChar c;
        bool literal;
        char caseMode; // '>' upper, '<' lower, 0 as typed
    };
    QList<Item> m_items;
    bool m_saveLiterals = true;
    QChar m_blank = QLatin1Char('_');
};
