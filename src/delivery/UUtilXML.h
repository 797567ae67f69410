#pragma once

#include <QDomDocument>
#include <QString>

// Reads values out of an XML document, such as JUX's receipt.
class TUtilXML
{
public:
    // False when the file is missing or is not XML.
    bool Carregar(const QString &nomeArquivo);

    // The text below every element with that tag name, in document order, joined by ";".
    QString ValorElemento(const QString &tag) const;

private:
    QDomDocument m_documento;
};
