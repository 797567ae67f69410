/*
 * Checks that, once the translation is installed on the running application, texts supplied by Qt
 * itself come out in Portuguese: the folder type of a file icon provider and the standard dialog
 * buttons.
 */
#include "TraducaoQt.h"

#include <QAbstractFileIconProvider>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <gtest/gtest.h>

TEST(TraducaoQt, QtsOwnWindowsSpeakPortuguese)
{
    InstalarTraducaoQt(*qApp);
    QAbstractFileIconProvider tipos;
    EXPECT_EQ(tipos.type(QFileInfo(QDir::tempPath())), QStringLiteral("Pasta")) << "the file chooser's kind column";
    QDialogButtonBox botoes(QDialogButtonBox::Cancel | QDialogButtonBox::Open);
    EXPECT_EQ(botoes.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Cancelar"));
    EXPECT_EQ(botoes.button(QDialogButtonBox::Open)->text(), QStringLiteral("Abrir"));
}
