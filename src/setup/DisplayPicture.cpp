/*
 * Holds the mirrored display as a row-major array of 32-bit colours and writes it byte by byte as
 * BMP or PNG. Reset sizes and whitens the array and comes before SetRow or FillRow. ToBmp writes
 * each colour's low 24 bits bottom-up, with rows padded to four bytes. ToPng writes unfiltered RGB
 * rows, zlib-compressed, inside CRC-checked chunks. Save picks the format from the file name.
 */
#include "DisplayPicture.h"

#include <QFileInfo>
#include <QSaveFile>

#include <array>

namespace {

// Little-endian, as BMP header fields are; size gives 2- or 4-byte fields or the 3 bytes of a
// pixel.
void AppendLe(QByteArray &bytes, uint32_t value, int size)
{
    for (int i = 0; i < size; ++i)
        bytes.append(char((value >> (8 * i)) & 0xFF));
}

// PNG stores lengths, sizes and CRCs big-endian.
void AppendBe32(QByteArray &bytes, uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.append(char((value >> shift) & 0xFF));
}

// The standard CRC-32 that PNG requires over each chunk; the 256-entry table is built once, on
// first use.
uint32_t Crc32(const QByteArray &bytes)
{
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    uint32_t crc = 0xFFFFFFFFu;
    for (char b : bytes)
        crc = table[(crc ^ uint8_t(b)) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

// Length counts the data only; the CRC covers type plus data but not the length.
void AppendChunk(QByteArray &png, const char *type, const QByteArray &data)
{
    AppendBe32(png, uint32_t(data.size()));
    const QByteArray typed = QByteArray(type, 4) + data;
    png.append(typed);
    AppendBe32(png, Crc32(typed));
}

} // namespace

void TDisplayPicture::Reset(int width, int height)
{
    FWidth = width;
    FHeight = height;
    FPixels.assign(size_t(width) * size_t(height), White);
}

void TDisplayPicture::SetRow(int y, const uint32_t *colours)
{
    // Rows outside the picture are ignored; colours must hold at least Width() values.
    if (y < 0 || y >= FHeight)
        return;
    std::copy(colours, colours + FWidth, FPixels.begin() + ptrdiff_t(y) * FWidth);
}

void TDisplayPicture::FillRow(int y, uint32_t colour)
{
    if (y < 0 || y >= FHeight)
        return;
    std::fill_n(FPixels.begin() + ptrdiff_t(y) * FWidth, FWidth, colour);
}

QByteArray TDisplayPicture::ToBmp() const
{
    // Three bytes per pixel, rounded up to a multiple of four; e.g. width 5 gives 15 bytes rounded
    // to 16, one of them padding.
    const int rowSize = (FWidth * 3 + 3) / 4 * 4;
    const uint32_t imageSize = uint32_t(rowSize * FHeight);
    QByteArray bmp("BM");
    // 54 is the 14-byte file header plus the 40-byte info header, so pixel data follows directly.
    AppendLe(bmp, 54 + imageSize, 4);
    AppendLe(bmp, 0, 4);
    AppendLe(bmp, 54, 4);
    AppendLe(bmp, 40, 4);
    AppendLe(bmp, uint32_t(FWidth), 4);
    AppendLe(bmp, uint32_t(FHeight), 4);
    AppendLe(bmp, 1, 2);
    AppendLe(bmp, 24, 2);
    AppendLe(bmp, 0, 4);
    AppendLe(bmp, imageSize, 4);
    AppendLe(bmp, 2835, 4); // 72 dpi
    AppendLe(bmp, 2835, 4);
    AppendLe(bmp, 0, 4);
    AppendLe(bmp, 0, 4);
    // A positive height means bottom-up rows, so the last row is written first.
    for (int y = FHeight - 1; y >= 0; --y) {
        for (int x = 0; x < FWidth; ++x)
            AppendLe(bmp, Pixel(x, y) & 0xFFFFFF, 3); // blue, green, red
        bmp.append(QByteArray(rowSize - FWidth * 3, '\0'));
    }
    return bmp;
}

QByteArray TDisplayPicture::ToPng() const
{
    QByteArray png("\x89PNG\r\n\x1A\n", 8);
    QByteArray header;
    AppendBe32(header, uint32_t(FWidth));
    AppendBe32(header, uint32_t(FHeight));
    header.append(char(8)).append(char(2)).append(char(0)).append(char(0)).append(char(0)); // 8-bit RGB
    AppendChunk(png, "IHDR", header);
    QByteArray raw;
    raw.reserve(FHeight * (1 + FWidth * 3));
    for (int y = 0; y < FHeight; ++y) {
        raw.append(char(0)); // no filter
        for (int x = 0; x < FWidth; ++x) {
            const uint32_t p = Pixel(x, y);
            raw.append(char((p >> 16) & 0xFF)).append(char((p >> 8) & 0xFF)).append(char(p & 0xFF));
        }
    }
    // qCompress gives a zlib stream behind a 4-byte length.
    AppendChunk(png, "IDAT", qCompress(raw, 9).mid(4));
    AppendChunk(png, "IEND", {});
    return png;
}

QString TDisplayPicture::FileNameFor(const QString &name)
{
    // Only a missing suffix gets .bmp; any other suffix stays, and Save then writes BMP under it.
    return QFileInfo(name).suffix().isEmpty() ? name + QStringLiteral(".bmp") : name;
}

bool TDisplayPicture::Save(const QString &name, QString *error) const
{
    const QString file = FileNameFor(name);
    const bool png = file.endsWith(QLatin1String(".png"), Qt::CaseInsensitive);
    QSaveFile out(file);
    // QSaveFile writes a temporary file and replaces the target only on commit, so a failed write
    // leaves an earlier file as it was.
    if (out.open(QIODevice::WriteOnly) && out.write(png ? ToPng() : ToBmp()) >= 0 && out.commit())
        return true;
    if (error)
        *error = QStringLiteral("%1 could not be written: %2").arg(file, out.errorString());
    return false;
}
