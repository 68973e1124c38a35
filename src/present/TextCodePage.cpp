#include "TextCodePage.h"

#include "store/tagged/QelTextForms.h"

#include <utility>

int CodePageOfCharset(int charset)
{
    static const std::pair<int, int> table[] = {
        {0, 1252}, {77, 10000}, {128, 932}, {129, 949}, {130, 1361}, {134, 936}, {136, 950}, {161, 1253},
        {162, 1254}, {163, 1258}, {177, 1255}, {178, 1256}, {186, 1257}, {204, 1251}, {222, 874}, {238, 1250},
        {255, 437}};
    // A linear search of the table; an unlisted charset gives 0.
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
    // Builds names such as "windows-1251" for the whole range 1250 to 1258.
    if (codePage >= 1250 && codePage <= 1258)
        return QStringDecoder(QByteArray("windows-" + QByteArray::number(codePage)).constData());
    // Every other number falls back to windows-1252, which can still be invalid when Qt lacks that
    // codec.
    return QStringDecoder("windows-1252");
}

QString DecodeCodePage(const QByteArray &bytes, int codePage)
{
    QStringDecoder decoder = DecoderForCodePage(codePage);
    // An invalid decoder decodes the bytes as Latin-1.
    return decoder.isValid() ? decoder.decode(bytes) : QString::fromLatin1(bytes);
}

int Windows1252Byte(char16_t character)
{
    // The unassigned bytes are no characters of the code page here.
    if (character >= 0x80 && character < 0xA0)
        return -1;
    // AnsiByteOf gives the byte; it is returned as 0 to 255 so that a high byte cannot turn
    // negative and look like -1.
    const std::optional<char> byte = AnsiByteOf(character);
    return byte ? static_cast<unsigned char>(*byte) : -1;
}
