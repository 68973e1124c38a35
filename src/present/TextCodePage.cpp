#include "TextCodePage.h"

#include <array>
#include <utility>

int CodePageOfCharset(int charset)
{
    static const std::pair<int, int> table[] = {
        {0, 1252}, {77, 10000}, {128, 932}, {129, 949}, {130, 1361}, {134, 936}, {136, 950}, {161, 1253},
        {162, 1254}, {163, 1258}, {177, 1255}, {178, 1256}, {186, 1257}, {204, 1251}, {222, 874}, {238, 1250},
        {255, 437}};
    for (const auto &[set, codePage] : table) {
        if (set == charset)
            return codePage;
    }
    return 0;
}

QStringDecoder DecoderForCodePage(int codePage)
{
    switch (codePage) {
    case 65001: return QStringDecoder(QStringDecoder::Utf8);
    case 932: return QStringDecoder("Shift_JIS");
    case 936: return QStringDecoder("GBK");
    case 949: return QStringDecoder("windows-949");
    case 950: return QStringDecoder("Big5");
    case 437: return QStringDecoder("IBM437");
    case 850: return QStringDecoder("IBM850");
    case 10000: return QStringDecoder("macintosh");
    case 874: return QStringDecoder("windows-874");
    default: break;
    }
    if (codePage >= 1250 && codePage <= 1258)
        return QStringDecoder(QByteArray("windows-" + QByteArray::number(codePage)).constData());
    return QStringDecoder("windows-1252");
}

QString DecodeCodePage(const QByteArray &bytes, int codePage)
{
    QStringDecoder decoder = DecoderForCodePage(codePage);
    return decoder.isValid() ? decoder.decode(bytes) : QString::fromLatin1(bytes);
}

int Windows1252Byte(char16_t character)
{
    if (character < 0x80 || (character >= 0xA0 && character <= 0xFF))
        return character;
    // The characters of 0x80..0x9F; 0 marks the five unassigned bytes.
    static constexpr std::array<char16_t, 32> high = {
        0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0,
        0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178};
    for (std::size_t i = 0; i < high.size(); ++i) {
        if (high[i] == character && character != 0)
            return 0x80 + static_cast<int>(i);
    }
    return -1;
}
