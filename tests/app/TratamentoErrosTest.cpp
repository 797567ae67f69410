/*
 * Checks the wrapper that runs an action and turns whatever it throws into a false result: a
 * database error or a standard exception also puts its text in an error box, in the order thrown,
 * while a SilentAbort shows nothing.
 */
#include "DunoApplication.h"
#include "QtPrinters.h"
#include "SilentAbort.h"
#include "TestPresenter.h"
#include "db/DbError.h"

#include <gtest/gtest.h>
#include <stdexcept>

TEST(TratamentoErros, UnhandledErrorsReachTheErrorBoxWithTheirMessageAndSilentAbortsDoNot)
{
    TestPresenter::global().reset();
    EXPECT_TRUE(ExecutarTratandoErros([] { return true; }));
    EXPECT_FALSE(ExecutarTratandoErros([]() -> bool { throw SilentAbort(); }));
    EXPECT_FALSE(ExecutarTratandoErros([]() -> bool { throw DbError(QStringLiteral("no such table: TB_X")); }));
    EXPECT_FALSE(ExecutarTratandoErros([]() -> bool { throw std::runtime_error("Falha de leitura"); }));
    EXPECT_EQ(TestPresenter::global().errorBoxes(),
              (QStringList{QStringLiteral("no such table: TB_X"), QStringLiteral("Falha de leitura")}));
}
