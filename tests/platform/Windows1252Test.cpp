/*
 * Checks the conversion between QString and Windows-1252 bytes, and the splitting and writing of
 * lines.
 */
#include "text/Windows1252.h"

#include <gtest/gtest.h>

TEST(Windows1252, RoundTripsPortugueseAndTheHighControlRange)
{
    const QString text = QStringLiteral("Ação – “Cláusula” € ‰ ü");
    const QByteArray bytes = Windows1252::encode(text);
    // The literal is broken after \x93 because a hex escape takes in every hex digit that follows,
    // and the "C" would be one.
    EXPECT_EQ(bytes, QByteArray("A\xE7\xE3o \x96 \x93" "Cl\xE1usula\x94 \x80 \x89 \xFC"));
    EXPECT_EQ(Windows1252::decode(bytes), text);
    // After runs of plain ASCII, in and after whole eight-byte words.
    for (const QString &longer : {QStringLiteral("Plano de saúde número 1 € e 2 “"), QStringLiteral("01234567€"),
                                  QStringLiteral("0123456789abcdef—")})
        EXPECT_EQ(Windows1252::decode(Windows1252::encode(longer)), longer) << longer.toStdString();
}

TEST(Windows1252, CharactersOutsideTheCodePageBecomeQuestionMarks)
{
    EXPECT_EQ(Windows1252::encode(QStringLiteral("a✓b日")), QByteArray("a?b?"));
}

TEST(Windows1252, LinesSplitOnAnyLineEndAndAreWrittenWithCrLf)
{
    // A CR LF pair counts as one line end, and the final one adds no empty line.
    EXPECT_EQ(Windows1252::splitLines(QStringLiteral("a\r\nb\nc\rd\r\n")),
              (QStringList{"a", "b", "c", "d"}));
    EXPECT_EQ(Windows1252::splitLines(QStringLiteral("a\r\n\r\nb")), (QStringList{"a", "", "b"}));
    // The last line gets its CR LF too.
    EXPECT_EQ(Windows1252::encodeLines({QStringLiteral("x"), QStringLiteral("é")}), QByteArray("x\r\n\xE9\r\n"));
}
