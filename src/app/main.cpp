#include "DunoApplication.h"
#include "EstiloDuno.h"
#include "InicioPrograma.h"
#include "WidgetPresenter.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

int main(int argc, char *argv[])
{
    DunoApplication app(argc, argv);
    QApplication::setStyle(new EstiloDuno);
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    QTranslator traducaoQt;
    if (traducaoQt.load(QLocale(QLocale::Portuguese, QLocale::Brazil), QStringLiteral("qtbase"),
                        QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&traducaoQt);

    WidgetPresenter presenter;
    setPresenter(&presenter);

    InicioPrograma inicio;
    if (!inicio.Executar())
        return inicio.codigoSaida();
    return app.exec();
}
