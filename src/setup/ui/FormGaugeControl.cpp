/*
 * Builds the remote-control window for the gauge: a painted gauge body, a label that mirrors the
 * device display, seven key buttons placed from a table, and a "Save as..." button. Each key click
 * goes through KeyClick, which has FRemote press the key and read the whole display again, then
 * copies the remote's picture into a QImage shown by the label. While a read runs, FRemote's
 * callbacks keep the event loop turning and redraw the label every eighth line. Gauge group 3 uses
 * the large geometry throughout; any other group uses the compact one.
 */
#include "setup/ui/FormGaugeControl.h"

#include "base/UserDialog.h"
#include "comm/commands/Gauge2.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTimer>

namespace {

// One gauge key: the object name of its button, the key code handed to FRemote.Refresh on a click,
// the button caption, and a rectangle for each of the two layouts.
struct TKeyArea
{
    const char *Name;
    const char *Key;
    const char *Text;
    QRect Compact;   // gauge groups 1 and 2
    QRect Large;     // group 3
};

// The Key strings are also the keys of FKeys, so KeyButton("U") finds the up button; a code not
// listed here makes std::map::at throw std::out_of_range.
const TKeyArea KeyAreas[] = {
    {"btnF1", "1", "F1", {75, 121, 36, 18}, {58, 231, 43, 36}},
    {"btnF2", "2", "F2", {114, 121, 30, 18}, {108, 231, 43, 36}},
    {"btnF3", "3", "F3", {149, 121, 36, 18}, {160, 231, 43, 36}},
    {"btnUp", "U", "\u25B2", {117, 145, 26, 30}, {113, 284, 33, 29}},
    {"btnDn", "D", "\u25BC", {117, 180, 26, 30}, {113, 343, 33, 29}},
    {"btnOk", "O", "OK", {145, 162, 23, 30}, {137, 313, 33, 29}},
    {"btnEsc", "E", "ESC", {93, 162, 23, 30}, {89, 313, 33, 29}},
};

// paintEvent draws the dark screen frame 6 px around these same rectangles, so moving a display
// rectangle moves its frame with it.
const QRect CompactDisplay(65, 34, 128, 64);
const QRect LargeDisplay(50, 50, 160, 160);

} // namespace

TFormGaugeControl::TFormGaugeControl(TGauge2 &gauge, int gaugeGroup, IUserDialog &dialog, const QString &folder,
                                     QWidget *parent)
    : QDialog(parent), FRemote(gauge, gaugeGroup, &dialog), FDialog(dialog), FFolder(folder), FGroup(gaugeGroup)
{
    setObjectName(QStringLiteral("FormGaugeControl"));
    FCaption = tr("Remote control");
    setWindowTitle(FCaption);
    Build();
    // Clicks handled inside this event processing reach KeyClick, which returns at once while
    // FRemote.Busy() holds, so no second read starts in the middle of one.
    FRemote.OnIdle = [] { QApplication::processEvents(); };
    // The red progress line is shown every few rows, so that reading is not
    // slowed down by drawing; the finished picture is shown after the read.
    FRemote.OnLineStart = [this](int line) {
        if (line % 8 == 0)
            ShowPicture();
    };
    // The display is read once when the window is up.
    QTimer::singleShot(0, this, [this] { KeyClick({}); });
}

void TFormGaugeControl::Build()
{
    const bool large = FGroup == 3;
    // The window size is fixed, because the buttons and the display are placed at absolute pixel
    // positions.
    setFixedSize(large ? QSize(260, 470) : QSize(258, 260));
    FDisplay = new QLabel(this);
    FDisplay->setObjectName(QStringLiteral("Display"));
    // Only the position of this rectangle lasts: ShowPicture resizes the label to the size of the
    // picture it gets from FRemote.
    FDisplay->setGeometry(large ? LargeDisplay : CompactDisplay);
    for (const TKeyArea &area : KeyAreas) {
        auto *button = new QPushButton(QString::fromUtf8(area.Text), this);
        button->setObjectName(QString::fromLatin1(area.Name));
        button->setGeometry(large ? area.Large : area.Compact);
        button->setFocusPolicy(Qt::NoFocus);
        button->setCursor(Qt::PointingHandCursor);
        button->setToolTip(tr("Press key %1 on the gauge").arg(QString::fromUtf8(area.Text)));
        QFont font = button->font();
        font.setPointSize(large ? 8 : 6);
        font.setBold(true);
        button->setFont(font);
        button->setStyleSheet(QStringLiteral("QPushButton { background: #3b4450; color: #e8ecef; border: 1px solid #20262d;"
                                             " border-radius: 4px; } QPushButton:pressed { background: #59636f; }"));
        const QString key = QString::fromLatin1(area.Key);
        // The key is captured by value, so each button's lambda keeps its own code after the loop
        // has moved on.
        connect(button, &QPushButton::clicked, this, [this, key] { KeyClick(key); });
        FKeys[key] = button;
    }
    FSaveAs = new QPushButton(tr("Save as..."), this);
    FSaveAs->setObjectName(QStringLiteral("btnSaveAs"));
    FSaveAs->setGeometry(large ? QRect(80, 425, 100, 28) : QRect(79, 222, 100, 28));
    connect(FSaveAs, &QPushButton::clicked, this, &TFormGaugeControl::SaveAsClick);
    // Shows the remote's picture as it stands before the first read, which the single-shot timer
    // starts once the event loop runs.
    ShowPicture();
}

QImage TFormGaugeControl::DisplayImage() const
{
    const TDisplayPicture &picture = FRemote.Picture();
    // The picture holds Width × Height pixels row by row; each row is copied into its own QImage
    // scanline, e.g. for a 128 × 64 display row y starts at pixel y × 128.
    QImage image(picture.Width(), picture.Height(), QImage::Format_RGB32);
    for (int y = 0; y < picture.Height(); ++y)
        std::copy_n(picture.Pixels().data() + size_t(y) * size_t(picture.Width()), picture.Width(),
                    reinterpret_cast<uint32_t *>(image.scanLine(y)));
    return image;
}

void TFormGaugeControl::ShowPicture()
{
    const QImage image = DisplayImage();
    FDisplay->resize(image.size());
    FDisplay->setPixmap(QPixmap::fromImage(image));
    // repaint paints at once instead of queueing an update, so each progress redraw made from
    // within a read shows immediately.
    FDisplay->repaint();
}

void TFormGaugeControl::KeyClick(const QString &key)
{
    if (FRemote.Busy())
        return;
    // "Save as..." stays off while the display is being read, so it cannot write a picture that is
    // only partly refreshed.
    FSaveAs->setEnabled(false);
    setWindowTitle(tr("Please wait..."));
    // Returns only when the read is done; with an empty key the display is read without pressing
    // anything.
    FRemote.Refresh(key);
    ShowPicture();
    setWindowTitle(FCaption);
    FSaveAs->setEnabled(true);
}

void TFormGaugeControl::SaveAsClick()
{
    // Suggests "Display.bmp" in the folder passed to the constructor, with BMP and PNG filters and
    // "bmp" as the default suffix.
    const QString file = FDialog.ChooseSaveFile(tr("Save as..."), QDir(FFolder).filePath(QStringLiteral("Display.bmp")),
                                                {QStringLiteral("BMP (*.bmp)"), QStringLiteral("PNG (*.png)")},
                                                QStringLiteral("bmp"));
    // An empty name means the file dialog was cancelled.
    if (file.isEmpty())
        return;
    QString error;
    // Saves the remote's picture itself, not the pixmap shown on the label; any failure comes back
    // as text for the message.
    if (!FRemote.Picture().Save(file, &error))
        FDialog.ShowMessage(error);
}

// The gauge itself, drawn behind the display and the keys.
void TFormGaugeControl::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), QColor(0xe9, 0xec, 0xef));
    const bool large = FGroup == 3;
    // The body is 220 × 400 for the large gauge and 178 × 206 for the compact one, with the
    // gradient running left to right, darker at the edges.
    const QRect body = large ? QRect(20, 12, 220, 400) : QRect(40, 10, 178, 206);
    QLinearGradient shade(body.topLeft(), body.topRight());
    shade.setColorAt(0, QColor(0x2c, 0x5d, 0x8a));
    shade.setColorAt(0.5, QColor(0x3d, 0x7a, 0xb0));
    shade.setColorAt(1, QColor(0x2c, 0x5d, 0x8a));
    painter.setPen(QPen(QColor(0x1b, 0x3a, 0x57), 2));
    painter.setBrush(shade);
    painter.drawRoundedRect(body, 18, 18);
    const QRect screen = (large ? LargeDisplay : CompactDisplay).adjusted(-6, -6, 6, 6);
    painter.setPen(QPen(QColor(0x11, 0x16, 0x1b), 2));
    painter.setBrush(QColor(0x23, 0x2a, 0x31));
    painter.drawRoundedRect(screen, 5, 5);
}
