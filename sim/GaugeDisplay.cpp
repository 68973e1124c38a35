/*
 * Renders the gauge screen from the model on demand. Layout turns the model's page, reading, count
 * and menu line into bands and texts drawn in a built-in 3 x 5 font. Pixel then asks these, texts
 * before bands, for each point's grey level. Nothing is cached, so Line and Pixels rebuild the
 * layout on every call and always reflect the model's current state. Pixels returns one grey byte
 * per point, while Line packs one row at 1 bit per pixel for the monochrome panel or at 2 bits per
 * pixel in 16-bit words for the grey panel.
 */
#include "GaugeDisplay.h"

#include "GaugeModel.h"

#include <QString>

namespace {

// 3 x 5 glyphs, one row per entry, bit 2 is the left column.
struct TGlyph
{
    char Character;
    quint8 Rows[5];
};
constexpr TGlyph Glyphs[] = {
    {'0', {7, 5, 5, 5, 7}}, {'1', {2, 6, 2, 2, 7}}, {'2', {7, 1, 7, 4, 7}}, {'3', {7, 1, 7, 1, 7}},
    {'4', {5, 5, 7, 1, 1}}, {'5', {7, 4, 7, 1, 7}}, {'6', {7, 4, 7, 5, 7}}, {'7', {7, 1, 1, 1, 1}},
    {'8', {7, 5, 7, 5, 7}}, {'9', {7, 5, 7, 1, 7}}, {'.', {0, 0, 0, 0, 2}}, {',', {0, 0, 0, 2, 4}},
    {'-', {0, 0, 7, 0, 0}}, {':', {0, 2, 0, 2, 0}}, {'/', {1, 1, 2, 4, 4}}, {'u', {0, 0, 5, 5, 7}},
    {'m', {0, 0, 7, 7, 5}}, {'A', {2, 5, 7, 5, 5}}, {'B', {6, 5, 6, 5, 6}}, {'C', {3, 4, 4, 4, 3}},
    {'D', {6, 5, 5, 5, 6}}, {'E', {7, 4, 6, 4, 7}}, {'F', {7, 4, 6, 4, 4}}, {'G', {3, 4, 5, 5, 3}},
    {'H', {5, 5, 7, 5, 5}}, {'I', {7, 2, 2, 2, 7}}, {'J', {1, 1, 1, 5, 2}}, {'K', {5, 5, 6, 5, 5}},
    {'L', {4, 4, 4, 4, 7}}, {'M', {5, 7, 7, 5, 5}}, {'N', {6, 5, 5, 5, 5}}, {'O', {2, 5, 5, 5, 2}},
    {'P', {6, 5, 6, 4, 4}}, {'Q', {2, 5, 5, 6, 3}}, {'R', {6, 5, 6, 5, 5}}, {'S', {3, 4, 2, 1, 6}},
    {'T', {7, 2, 2, 2, 2}}, {'U', {5, 5, 5, 5, 7}}, {'V', {5, 5, 5, 5, 2}}, {'W', {5, 5, 7, 7, 5}},
    {'X', {5, 5, 2, 5, 5}}, {'Y', {5, 5, 2, 2, 2}}, {'Z', {7, 1, 2, 4, 7}},
};

// Returns null for any character that has no glyph, such as a space, and Covers then leaves that
// cell to the background.
const quint8 *GlyphRows(QChar c)
{
    // The unit keeps its small "um"; other letters are drawn as capitals.
    char key = c == QChar(0xB5) ? 'u' : c.toLatin1();
    if (key != 'u' && key != 'm')
        key = char(QChar(key).toUpper().toLatin1());
    for (const TGlyph &glyph : Glyphs)
        if (glyph.Character == key)
            return glyph.Rows;
    return nullptr;
}

// One text on the screen: position, size and grey level (0 white .. 3 black).
struct TScreenText
{
    QString Text;
    int Left = 0;
    int Top = 0;
    int Scale = 1;
    int Shade = 3;

    // Each character takes a cell 4 * Scale wide, made of three glyph columns and a one-column
    // gap, and 5 * Scale high. E.g. at Scale 2, x = Left + 13 falls in character 1 at (13 % 8) / 2
    // = column 2, the rightmost drawn column, while Left + 14 gives column 3, the gap.
    bool Covers(int x, int y) const
    {
        const int cellWidth = 4 * Scale;
        if (y < Top || y >= Top + 5 * Scale || x < Left || x >= Left + int(Text.size()) * cellWidth)
            return false;
        const quint8 *rows = GlyphRows(Text[(x - Left) / cellWidth]);
        const int column = ((x - Left) % cellWidth) / Scale;
        return rows && column <= 2 && (rows[(y - Top) / Scale] & (4 >> column));
    }
};

// A band across the screen in one grey level (header bar, menu selection).
struct TScreenBand
{
    int Top = 0;
    int Bottom = 0;
    int Shade = 0;
};

// Any page outside 1..3 gets the measurement title, matching Layout, which draws the large reading
// for those pages.
QString PageTitle(int page)
{
    switch (page) {
    case 1: return QStringLiteral("STATISTICS");
    case 2: return QStringLiteral("BATCH");
    case 3: return QStringLiteral("SETUP");
    default: return QStringLiteral("MEAS");
    }
}

QString ShownValue(const TGaugeModel &model)
{
    // A display text set on the model takes precedence; otherwise the last reading is shown with
    // one decimal, e.g. 12.34 as "12.3".
    return model.DisplayValue.isEmpty() ? QString::number(model.LastReading, 'f', 1) : model.DisplayValue;
}

QStringList PageRows(const TGaugeModel &model, int page)
{
    const auto output = model.Eeprom.constFind(QStringLiteral("ConfExtDataOut"));
    // Data output shows ON when the entry is missing from the EEPROM map or its value is 2; any
    // other value shows OFF.
    const bool outputOn = output == model.Eeprom.cend() || output->Value == 2;
    // Only a batch that is still live is named; a deleted slot or a list head shows NO BATCH.
    const TSimEntry *active = model.IsLive(model.ActiveBatch) ? model.Entry(model.ActiveBatch) : nullptr;
    switch (page) {
    case 1:
        return {QStringLiteral("N: %1").arg(model.ReadingsMeasured), QStringLiteral("LAST: ") + ShownValue(model)};
    case 2:
        return {active ? active->Name.left(18) : QStringLiteral("NO BATCH"),
                QStringLiteral("READINGS: %1").arg(active ? model.ReadingCount(active->Handle) : 0)};
    case 3:
        return {QStringLiteral("DATA OUT: ") + (outputOn ? QStringLiteral("ON") : QStringLiteral("OFF")),
                QStringLiteral("UNIT: ") + model.UnitText.left(4), QStringLiteral("FW: ") + model.Firmware};
    default:
        return {};
    }
}

// What the screen shows, computed once per line read.
struct TScreenLayout
{
    int Width = 0;
    int Height = 0;
    std::vector<TScreenBand> Bands;
    std::vector<TScreenText> Texts;

    // The one-pixel frame takes precedence over everything. Texts are checked from the last added
    // backwards, so later texts cover earlier ones and any text covers a band. Next comes the
    // first band containing the row, and otherwise the point is white.
    int Pixel(int x, int y) const
    {
        if (x == 0 || y == 0 || x == Width - 1 || y == Height - 1)
            return 3;
        for (auto text = Texts.rbegin(); text != Texts.rend(); ++text)
            if (text->Covers(x, y))
                return text->Shade;
        for (const TScreenBand &band : Bands)
            if (y >= band.Top && y < band.Bottom)
                return band.Shade;
        return 0;
    }
};

TScreenLayout Layout(const TGaugeModel &model, int width, int height)
{
    TScreenLayout screen;
    screen.Width = width;
    screen.Height = height;
    // The 128-wide mono panel draws at scale 1 and the 160-wide grey panel at scale 2, so the
    // header is 8 or 16 rows high.
    const int scale = width == 128 ? 1 : 2;
    const int headerHeight = 8 * scale;
    const int page = model.DisplayPage;
    // Header: a black bar with white text.
    screen.Bands.push_back({0, headerHeight, 3});
    screen.Texts.push_back({PageTitle(page), 3, 2 * scale - 1, scale, 0});
    const QString count = QString::number(model.ReadingsMeasured);
    // The count is right-aligned 3 pixels inside the edge: "42" at scale 2 is 2 * 4 * 2 = 16 wide,
    // so it starts at 160 - 3 - 16 = 141.
    screen.Texts.push_back({count, width - 3 - int(count.size()) * 4 * scale, 2 * scale - 1, scale, 0});

    if (page < 1 || page > 3) {
        const QString value = ShownValue(model);
        // Values longer than 6 characters use a smaller size. On the grey panel a 7-character
        // value at scale 4 is 112 wide, whereas scale 6 would need 168, more than the 160
        // available; left is clamped to 2 in any case.
        const int bigScale = (value.size() > 6 ? 2 : 3) * scale;
        const int left = std::max(2, (width - int(value.size()) * 4 * bigScale) / 2);
        const int top = headerHeight + (height - headerHeight - 5 * bigScale) / 2 - 4 * scale;
        screen.Texts.push_back({value, left, top, bigScale, 3});
        const QString unit = model.UnitText.left(4);
        screen.Texts.push_back({unit, width - int(unit.size()) * 4 * scale - 4, height - 8 * scale, scale, 2});
        return screen;
    }
    const QStringList rows = PageRows(model, page);
    const int rowHeight = 8 * scale;
    // MenuLine is wrapped into 0..rows-1 even when negative: with 3 rows, -1 gives ((-1 % 3) + 3)
    // % 3 = 2, the last row.
    const int selected = rows.isEmpty() ? 0 : ((model.MenuLine % rows.size()) + rows.size()) % rows.size();
    for (int r = 0; r < rows.size(); ++r) {
        const int top = headerHeight + 3 * scale + r * rowHeight;
        const bool highlighted = r == selected;
        // The selected row gets a grey band from one scale unit above its text to one below, and
        // its text is drawn white on it.
        if (highlighted)
            screen.Bands.push_back({top - scale, top + 6 * scale, 2});
        screen.Texts.push_back({rows[r], 4 * scale, top, scale, highlighted ? 0 : 3});
    }
    return screen;
}

} // namespace

int TGaugeDisplay::Width() const
{
    return FModel.Display == sdkMono ? 128 : 160;
}

int TGaugeDisplay::Lines() const
{
    return FModel.Display == sdkMono ? 64 : 160;
}

QByteArray TGaugeDisplay::Pixels() const
{
    // One grey level 0..3 per byte, row by row, e.g. 128 * 64 = 8192 bytes for the mono panel.
    const TScreenLayout screen = Layout(FModel, Width(), Lines());
    QByteArray pixels;
    pixels.reserve(Width() * Lines());
    for (int y = 0; y < Lines(); ++y)
        for (int x = 0; x < Width(); ++x)
            pixels.append(char(screen.Pixel(x, y)));
    return pixels;
}

QByteArray TGaugeDisplay::Line(int line) const
{
    // Out-of-range lines are answered with an empty array before any layout is built.
    if (line < 0 || line >= Lines())
        return {};
    const TScreenLayout screen = Layout(FModel, Width(), Lines());
    QByteArray bytes(BytesPerLine(), '\0');
    // Mono packs 8 pixels per byte with the first in bit 7. Any grey level 1..3 counts as set, so
    // the grey selection band shows as black there, with its white text cut out.
    if (FModel.Display == sdkMono) {
        for (int x = 0; x < 128; ++x)
            if (screen.Pixel(x, line) >= 1)
                bytes[x / 8] = char(quint8(bytes[x / 8]) | (0x80 >> (x % 8)));
        return bytes;
    }
    // Grey packs 8 pixels per 16-bit word, with pixel 0 in bits 15-14 and pixel 7 in bits 1-0,
    // stored low byte first; 20 words cover the 160 pixels.
    for (int word = 0; word < 20; ++word) {
        quint16 value = 0;
        for (int p = 0; p < 8; ++p)
            value |= quint16(screen.Pixel(word * 8 + p, line) << (14 - 2 * p));
        bytes[2 * word] = char(value & 0xFF);
        bytes[2 * word + 1] = char(value >> 8);
    }
    return bytes;
}
