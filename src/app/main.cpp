#include "DunoApplication.h"
#include "EstiloDuno.h"
#include "InicioPrograma.h"
#include "TraducaoQt.h"
#include "WidgetPresenter.h"

#include <QLocale>

int main(int argc, char *argv[])
{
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
