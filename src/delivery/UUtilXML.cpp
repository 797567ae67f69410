/*
 * Loads an XML file into a document tree and collects text from it by tag name; Carregar() comes
 * before ValorElemento().
 */
#include "UUtilXML.h"

#include <QFile>
#include <QStringList>

namespace {

// Goes down depth first, which keeps document order. Each piece of text becomes its own entry, and
// comments are passed over.
void coletarTextos(const QDomNode &no, QStringList &textos)
{
    for (QDomNode filho = no.firstChild(); !filho.isNull(); filho = filho.nextSibling()) {
        if (filho.isText())
            textos << filho.nodeValue();
        else if (filho.isElement() || filho.isEntityReference())
            coletarTextos(filho, textos);
    }
}

} // namespace

bool TUtilXML::Carregar(const QString &nomeArquivo)
{
    // Cleared first, so a file that cannot be opened does not leave the previous one's values
    // readable.
    m_documento.clear();
    QFile arquivo(nomeArquivo);
    if (!arquivo.open(QIODevice::ReadOnly))
        return false;
    return static_cast<bool>(m_documento.setContent(&arquivo));
}

// Two elements holding 1 and 2 give "1;2"; a tag that is not found gives an empty string.
QString TUtilXML::ValorElemento(const QString &tag) const
{
    QStringList textos;
    const QDomNodeList elementos = m_documento.elementsByTagName(tag);
    for (int i = 0; i < elementos.size(); ++i)
        coletarTextos(elementos.at(i), textos);
    return textos.join(QLatin1Char(';'));
}
