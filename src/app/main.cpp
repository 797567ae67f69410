/*
 * Starts the windowed program: locale, style and translation come first, then the presenter, then
 * the start-up sequence, whose failure ends the process before the event loop.
 */
#include "DunoApplication.h"
#include "EstiloDuno.h"
#include "InicioPrograma.h"
#include "TraducaoQt.h"
#include "UVersaoAplicacao.h"
#include "WidgetPresenter.h"

#include <QLocale>
#include <cstdio>
#include <cstring>

int main(int argc, char *argv[])
{
    // Answered before the application object exists, so it needs no display.
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("duno %s\n", qPrintable(VersaoAplicacao()));
        return 0;
    }
    const auto localidade = LocalidadeAntesDaAplicacao();
    DunoApplication app(argc, argv);
    LocalidadeDepoisDaAplicacao(localidade);
    QApplication::setStyle(new EstiloDuno);
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    InstalarTraducaoQt(app);

    WidgetPresenter presenter;
    setPresenter(&presenter);

    InicioPrograma inicio;
    if (!inicio.Executar())
        return inicio.codigoSaida();
    return app.exec();
}
