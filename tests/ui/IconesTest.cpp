/*
 * Checks the program's icons from two sides: the names the windows ask Icones::icone for, and the
 * SVG files kept under :/icons in the resources. The first test renders each name at several sizes
 * and counts painted pixels, so a blank picture fails. The second reads the files directly,
 * collecting Qt's warnings through AvisosQt while each one is parsed and drawn. The last pins down
 * what an unknown name does in builds with and without Qt's debug checks.
 */
#include "Icones.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <gtest/gtest.h>

namespace {

// The icons the list, detail and main windows show.
const QStringList NomesUsados{
    // list window
    "novo", "alterar", "consultar", "excluir", "filtro", "filtrar", "limpar-filtro",
    "primeiro", "anterior", "proximo", "ultimo", "atualizar", "escolher-campos",
    "exportar-excel", "relatorio", "imprimir-tela",
    // detail window
    "confirmar", "confirmar-novo", "limpar", "desfazer", "cancelar",
    // main window and the program
    "planos", "estabelecimentos", "municipios", "gerar-enviar", "importar", "backup",
    "restore", "sair", "sobre", "rede-hospitalar", "relatorio-planos", "duno",
};

// Counts the pixels that are not fully transparent, so a picture of the right size with nothing
// drawn on it gives 0.
int pixelsPintados(const QPixmap &pixmap)
{
    const QImage imagem = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    int pintados = 0;
    for (int y = 0; y < imagem.height(); ++y)
        for (int x = 0; x < imagem.width(); ++x)
            if (qAlpha(imagem.pixel(x, y)) > 0)
                ++pintados;
    return pintados;
}

// Collects the warnings Qt prints while it is alive.
class AvisosQt
{
public:
    AvisosQt()
    {
        // The list is static and outlives the object, so it is emptied here before the handler
        // goes in; otherwise warnings from an earlier test would be counted again. Two live
        // instances would share that one list.
        recebidos().clear();
        anterior = qInstallMessageHandler(&AvisosQt::guardar);
    }
    // Puts back the handler that was active before, so messages after this object's life take
    // their usual route.
    ~AvisosQt() { qInstallMessageHandler(anterior); }
    QStringList lista() const { return recebidos(); }

private:
    // Qt takes a plain function pointer as handler, which cannot carry an object, hence a static
    // list that guardar() can reach.
    static QStringList &recebidos()
    {
        static QStringList avisos;
        return avisos;
    }
    static void guardar(QtMsgType tipo, const QMessageLogContext &, const QString &texto)
    {
        // Debug and info messages are let go; warnings and anything more severe are kept.
        if (tipo != QtDebugMsg && tipo != QtInfoMsg)
            recebidos() << texto;
    }
    QtMessageHandler anterior;
};

}

// A bitmap fallback (no SVG icon engine) would hand back its 24-pixel picture
// for every larger request; the drawing must be rendered at the size asked,
// on ordinary and double-density screens alike.
TEST(Icones, EveryNameTheWindowsUseRendersAtSixteenAndThirtyTwoPixels)
{
    for (const QString &nome : NomesUsados) {
        SCOPED_TRACE(nome.toStdString());
        const QIcon icone = Icones::icone(nome);
        ASSERT_FALSE(icone.isNull());
        const struct {
            QPixmap pixmap;
            // The expected side in device pixels: 16 asked at a ratio of 2.0 must come back as 32.
            int lado;
        } casos[] = {
            {icone.pixmap(QSize(16, 16)), 16},
            {icone.pixmap(QSize(32, 32)), 32},
            {icone.pixmap(QSize(16, 16), 2.0), 32},
        };
        for (const auto &caso : casos) {
            EXPECT_EQ(caso.pixmap.width(), caso.lado);
            EXPECT_EQ(caso.pixmap.height(), caso.lado);
            // Integer division sets the floor: 16 * 16 / 10 is 25 and 32 * 32 / 10 is 102, so at
            // least 26 or 103 pixels must be painted.
            EXPECT_GT(pixelsPintados(caso.pixmap), caso.lado * caso.lado / 10);
        }
    }
}

TEST(Icones, EveryShippedDrawingIsATwentyFourUnitSvgQtReadsWithoutComplaint)
{
    const QDir pasta(QStringLiteral(":/icones"));
    const QStringList arquivos = pasta.entryList(QDir::Files, QDir::Name);
    // Guards against an empty or misnamed resource folder, with which the loop below would pass
    // without testing anything.
    ASSERT_GE(arquivos.size(), NomesUsados.size());
    const QRegularExpression nomeValido(QStringLiteral("^[a-z]+(-[a-z]+)*\\.svg$"));
    for (const QString &arquivo : arquivos) {
        SCOPED_TRACE(arquivo.toStdString());
        EXPECT_TRUE(nomeValido.match(arquivo).hasMatch());
        // Has to exist before the renderer, because complaints about the file are printed while it
        // is being loaded.
        const AvisosQt avisos;
        QSvgRenderer desenho(pasta.filePath(arquivo));
        EXPECT_TRUE(desenho.isValid());
        const QRectF caixa = desenho.viewBoxF();
        EXPECT_TRUE(caixa == QRectF(0, 0, 24, 24)) << caixa.width() << " x " << caixa.height();
        // Twice the 24-unit drawing in each direction; the image starts transparent and is painted
        // so that warnings raised while rendering are collected too.
        QImage imagem(48, 48, QImage::Format_ARGB32);
        imagem.fill(Qt::transparent);
        QPainter pintor(&imagem);
        desenho.render(&pintor);
        pintor.end();
        EXPECT_TRUE(avisos.lista().isEmpty()) << avisos.lista().join('\n').toStdString();
    }
}

TEST(Icones, AnUnknownNameIsAProgrammingError)
{
#ifdef QT_NO_DEBUG
    // Without Qt's debug checks the caller gets a null icon and one warning naming the icon.
    const AvisosQt avisos;
    EXPECT_TRUE(Icones::icone(QStringLiteral("inexistente")).isNull());
    ASSERT_EQ(avisos.lista().size(), 1);
    EXPECT_TRUE(avisos.lista().first().contains(QStringLiteral("inexistente")));
#else
    // The thread-safe style runs the test program again for the death check instead of merely
    // forking, which suits a process that may already have threads. The expected message must
    // contain the name.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(Icones::icone(QStringLiteral("inexistente")), "inexistente");
#endif
}
