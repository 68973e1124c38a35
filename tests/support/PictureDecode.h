/*
 * Decodes two kinds of picture byte arrays into a TDecodedPicture of top-down 0xFFRRGGBB pixels:
 * 24-bit bottom-up BMP, and 8-bit RGB PNG whose rows use no filter. A decoder that meets a header
 * it does not handle returns a picture with zero size, which Valid reports as false. Rgb builds
 * every pixel value, and ShadeColour gives the colour a test should expect for a simulator grey
 * level.
 */
#pragma once

// Reads back the display pictures the program writes (24-bit bottom-up
// bitmaps, 8-bit RGB PNG without filters) for tests without a GUI library.

#include <QByteArray>
#include <QtEndian>

#include <cstdint>
#include <vector>

struct TDecodedPicture
{
    int Width = 0;
    int Height = 0;
    std::vector<uint32_t> Pixels; // 0xFFRRGGBB, rows top-down
    // Callers check this before Pixel, which does no bounds check of its own.
    bool Valid() const { return Width > 0 && Height > 0 && Pixels.size() == size_t(Width) * size_t(Height); }
    uint32_t Pixel(int x, int y) const { return Pixels[size_t(y * Width + x)]; }
};

inline uint32_t Rgb(uint8_t r, uint8_t g, uint8_t b)
{
    return 0xFF000000u | uint32_t(r) << 16 | uint32_t(g) << 8 | b;
}

inline TDecodedPicture DecodeBmp(const QByteArray &bmp)
{
    TDecodedPicture picture;
    // The standard BMP header fields are read: the pixel data offset at byte 10, width at 18,
    // height at 22, and bits per pixel at 28.
    if (bmp.size() < 54 || !bmp.startsWith("BM") || qFromLittleEndian<quint16>(bmp.constData() + 28) != 24)
        return picture;
    const int width = qFromLittleEndian<qint32>(bmp.constData() + 18);
    const int height = qFromLittleEndian<qint32>(bmp.constData() + 22);
    const int offset = qFromLittleEndian<qint32>(bmp.constData() + 10);
    // Each row is padded to a multiple of 4 bytes; for example, width 5 needs 15 bytes and takes
    // 16.
    const int rowSize = (width * 3 + 3) / 4 * 4;
    // A negative height, meaning a top-down bitmap, is rejected along with data too short for
    // every row.
    if (width <= 0 || height <= 0 || bmp.size() < offset + rowSize * height)
        return picture;
    picture.Width = width;
    picture.Height = height;
    picture.Pixels.resize(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y) {
        // Rows are stored bottom-up, so output row y comes from stored row height - 1 - y, and
        // each pixel is stored in blue, green, red order.
        const auto *row = reinterpret_cast<const uint8_t *>(bmp.constData() + offset + (height - 1 - y) * rowSize);
        for (int x = 0; x < width; ++x)
            picture.Pixels[size_t(y * width + x)] = Rgb(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
    }
    return picture;
}

inline TDecodedPicture DecodePng(const QByteArray &png)
{
    TDecodedPicture picture;
    if (!png.startsWith("\x89PNG\r\n\x1A\n"))
        return picture;
    QByteArray compressed;
    int width = 0, height = 0;
    // Each chunk is a 4-byte length, a 4-byte type, the data and a 4-byte CRC, so the next chunk
    // starts 12 + length bytes further on.
    for (qsizetype at = 8; at + 12 <= png.size();) {
        const quint32 length = qFromBigEndian<quint32>(png.constData() + at);
        const QByteArray type = png.mid(at + 4, 4);
        const QByteArray data = png.mid(at + 8, length);
        if (type == "IHDR" && data.size() == 13) {
            width = qFromBigEndian<qint32>(data.constData());
            height = qFromBigEndian<qint32>(data.constData() + 4);
            // Only bit depth 8 with colour type 2 (RGB) is accepted.
            if (data[8] != 8 || data[9] != 2)
                return picture;
        } else if (type == "IDAT") {
            compressed += data;
        }
        at += 12 + qsizetype(length);
    }
    const qsizetype rowBytes = 1 + qsizetype(width) * 3;
    QByteArray sized(4, '\0');
    // qUncompress expects the expected size as a 4-byte big-endian prefix before the zlib stream,
    // so the size of the rows is put there. Width 2 and height 3 give 7 * 3 = 21 bytes.
    qToBigEndian<quint32>(quint32(rowBytes * height), sized.data());
    const QByteArray raw = qUncompress(sized + compressed);
    if (width <= 0 || height <= 0 || raw.size() != rowBytes * height)
        return picture;
    picture.Width = width;
    picture.Height = height;
    picture.Pixels.resize(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y) {
        // The first byte of each row is its filter type and is skipped, since these pictures use
        // no filter.
        const auto *row = reinterpret_cast<const uint8_t *>(raw.constData() + y * rowBytes + 1);
        for (int x = 0; x < width; ++x)
            picture.Pixels[size_t(y * width + x)] = Rgb(row[3 * x], row[3 * x + 1], row[3 * x + 2]);
    }
    return picture;
}

// The simulator's grey level (0 white .. 3 black) as the PC shows it.
inline uint32_t ShadeColour(int shade, bool mono)
{
    // In mono mode every shade other than white is black.
    if (mono)
        return shade >= 1 ? Rgb(0, 0, 0) : Rgb(255, 255, 255);
    static const uint32_t colours[] = {Rgb(255, 255, 255), Rgb(192, 192, 192), Rgb(128, 128, 128), Rgb(0, 0, 0)};
    // Masking with 3 keeps the index within the four greys.
    return colours[shade & 3];
}
