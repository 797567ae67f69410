#include "TestPresenter.h"

#include <QApplication>
#include <QLocale>
#include <ctime>
#include <gtest/gtest.h>

// Every test runs headless with a widget application, the Brazilian locale
// and time zone the program runs under (where midnights were skipped under
// daylight saving until 2019), and the test presenter installed.
int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("TZ", "America/Sao_Paulo");
    tzset();
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    TestPresenter presenter;
    setPresenter(&presenter);
    TestPresenter::setGlobal(&presenter);
    const int result = RUN_ALL_TESTS();
    setPresenter(nullptr);
    return result;
}
