#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

// The gauge's display as the PC mirrors it: a picture of 0xAARRGGBB pixels,
// written as a Windows bitmap (24 bits, rows bottom-up) or as PNG.
class TDisplayPicture
{
public:
    static constexpr uint32_t White = 0xFFFFFFFFu;
    static constexpr uint32_t Red = 0xFFFF0000u;

    // A white picture of that size.
    void Reset(int width, int height);
    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    uint32_t Pixel(int x, int y) const { return FPixels[size_t(y * FWidth + x)]; }
    const std::vector<uint32_t> &Pixels() const { return FPixels; }
    // Sets row y from Width() colours.
    void SetRow(int y, const uint32_t *colours);
    void FillRow(int y, uint32_t colour);

    QByteArray ToBmp() const;
    QByteArray ToPng() const;
    // The name written: ".bmp" added to a name without extension.
    static QString FileNameFor(const QString &name);
    // Writes PNG when the name ends in ".png", else BMP, through a
    // temporary file; false and the reason when it could not be written.
    bool Save(const QString &name, QString *error = nullptr) const;

private:
    int FWidth = 0;
    int FHeight = 0;
    std::vector<uint32_t> FPixels;
};
