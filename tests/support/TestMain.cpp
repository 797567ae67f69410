#include "TestPresenter.h"

#include <QApplication>
#include <QLocale>
#include <gtest/gtest.h>

// Every test runs headless with a widget application, the Brazilian locale
// the program runs under, and the test presenter installed.
int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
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
