#include "Windows1252.h"

#include <QHash>
#include <array>
#include <cstring>

namespace {

// 0x80..0x9F differ from Latin-1; 0 marks the five undefined positions.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

const QHash<char16_t, char> &reverseHighControls()
{
    static const QHash<char16_t, char> map = [] {
        QHash<char16_t, char> m;
        for (std::size_t i = 0; i < kHighControls.size(); ++i)
            if (kHighControls[i])
                m.insert(kHighControls[i], static_cast<char>(0x80 + i));
        return m;
    }();
    return map;
}

} // namespace

namespace Windows1252 {

QString decode(QByteArrayView bytes)
{
    // Latin-1 but for 0x80..0x9F: the bulk is converted by Qt's fast path
    // and only those positions are put right. Files are decoded a line at a
    // time, millions of lines in an import.
    QString out = QString::fromLatin1(bytes);
    const auto *b = reinterpret_cast<const unsigned char *>(bytes.data());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    // Most lines are plain ASCII: eight bytes are passed over at a time
    // while none has its high bit set.
    constexpr quint64 HighBits = 0x8080808080808080ULL;
    for (quint64 word = 0; i + qsizetype(sizeof word) <= n; i += qsizetype(sizeof word)) {
        std::memcpy(&word, b + i, sizeof word);
        if (word & HighBits)
            break;
    }
    for (; i < n; ++i)
        if (b[i] >= 0x80 && b[i] <= 0x9F && kHighControls[b[i] - 0x80])
            out[i] = QChar(kHighControls[b[i] - 0x80]);
    return out;
}

QByteArray encode(const QString &text)
{
    // One byte per character, written in place: the submission file is
    // encoded a line at a time.
    QByteArray out(text.size(), Qt::Uninitialized);
    char *destino = out.data();
    for (QChar ch : text) {
        const char16_t u = ch.unicode();
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
            *destino++ = static_cast<char>(u);
        } else {
            const auto it = reverseHighControls().constFind(u);
            *destino++ = it != reverseHighControls().cend() ? *it : '?';
        }
    }
    return out;
}

QStringList splitLines(const QString &text)
{
    QString normalised = text;
    normalised.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    normalised.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = normalised.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QByteArray encodeLines(const QStringList &lines)
{
    QByteArray out;
    for (const QString &line : lines) {
        out.append(encode(line));
        out.append("\r\n");
    }
    return out;
}

} // namespace Windows1252
