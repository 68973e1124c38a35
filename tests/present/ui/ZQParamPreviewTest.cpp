/*
 * Tests the file view's parameter preview. The first test covers the static lookup that maps a
 * chosen .pic or .zqp file to the parameter file to preview. The second covers the panel that
 * shows name, user, text and an A-scan image drawn in the stored colour scheme. That test depends
 * on its order: store the scheme, create the batch views, write the set, then show a file and
 * process events before reading the labels.
 */
#include "present/ui/FileView.h"
#include "app/ShellFixture.h"
#include "present/ui/BatchViews.h"
#include "present/ui/ZQParamPreview.h"
#include "setup/ZQColorSchemeStore.h"
#include "store/ultrasonic/ZQParamFile.h"

#include <QFile>
#include <QLabel>

#include <cmath>

namespace {

// Writes a parameter set whose text has a CRLF line break and whose curve is 1000 sine points. The
// ASSERT inside this void helper returns only from the helper, so the caller carries on after a
// failed write.
void WriteSet(const QString &zqpPath)
{
    TZQDiagramData d;
    d.Reset();
    d.User = QStringLiteral("Anna");
    d.Text = QStringLiteral("Primer\r\non steel");
    d.DiagramCounter = 1000;
    for (int i = 0; i < d.DiagramCounter; ++i)
        d.Diagram[std::size_t(i)] = 50 * std::sin(i / 20.0);
    ASSERT_TRUE(TZQParamFile().Write(d, zqpPath));
}

// Opening for writing creates an empty file, enough for cases that only need the name to exist.
void Touch(const QString &path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

} // namespace

class ZQParamPreviewTest : public ShellFixture
{
protected:
    std::unique_ptr<TBatchViews> views;

    // The views are destroyed before main because they were built on main and its file view.
    void TearDown() override
    {
        views.reset();
        main.reset();
    }
    QWidget *Preview() const { return main->FileView()->ParamPreview(); }
    // Finds a label by object name. A missing label gives a null pointer and crashes the test
    // instead of failing it.
    QString Text(const char *name) const { return Preview()->findChild<QLabel *>(QString::fromLatin1(name))->text(); }
};

TEST_F(ZQParamPreviewTest, PreviewNeedsTheParameterAndTheCurveFile)
{
    EnsureApplication();
    WriteSet(dir.filePath(QStringLiteral("both.zqp")));
    Touch(dir.filePath(QStringLiteral("alone.zqp")));
    Touch(dir.filePath(QStringLiteral("LOUD.ZQP")));
    Touch(dir.filePath(QStringLiteral("LOUD.PIC")));
    Touch(dir.filePath(QStringLiteral("curve.pic")));
    struct TCase { const char *file; bool ultrasonic; const char *expected; };
    // The table expects a .pic to lead to its .zqp sibling only when the ultrasonic flag is set,
    // and upper-case names to match as well. It expects an empty result for alone.zqp, curve.pic
    // and a missing file.
    const TCase cases[] = {
        {"both.zqp", false, "both.zqp"},
        {"both.pic", true, "both.zqp"},
        {"both.pic", false, ""},
        {"alone.zqp", true, ""},
        {"curve.pic", true, ""},
        {"LOUD.PIC", true, "LOUD.ZQP"},
        {"LOUD.ZQP", true, "LOUD.ZQP"},
        {"missing.zqp", true, ""},
    };
    for (const TCase &c : cases) {
        // An empty expected name stands for no parameter file, an empty QString.
        const QString expected = *c.expected ? dir.filePath(QString::fromLatin1(c.expected)) : QString();
        EXPECT_EQ(TZQParamPreview::ParameterFileFor(dir.filePath(QString::fromLatin1(c.file)), c.ultrasonic), expected)
            << c.file << ' ' << c.ultrasonic;
    }
}

TEST_F(ZQParamPreviewTest, SelectedParameterSetShowsItsA_ScanInTheSchemeInUse)
{
    Start(QStringLiteral("Kavra 7"));
    TZQColorScheme scheme = TZQColorScheme::Defaults();
    // The scheme is stored before the views exist, and its background is then checked at pixel (2,
    // 2) of the drawn image.
    scheme.SetEntryColor(ceBackground, ColorRef(250, 250, 240));
    ASSERT_TRUE(TZQColorSchemeStore(info->AppDataDir()).SetScheme(scheme));
    views = std::make_unique<TBatchViews>(*main, *main->FileView());
    WriteSet(dir.filePath(QStringLiteral("Steel 5MHz.zqp")));

    main->FileView()->ShowFile(dir.filePath(QStringLiteral("Steel 5MHz.pic")));
    // Processing events lets the file view update the preview before it is inspected.
    QCoreApplication::processEvents();
    ASSERT_TRUE(Preview()->isVisible());
    EXPECT_EQ(Text("ParamName"), QStringLiteral("Steel 5MHz"));
    EXPECT_EQ(Text("ParamUser"), QStringLiteral("Anna"));
    // The stored CRLF comes back as a single line feed in the label.
    EXPECT_EQ(Text("ParamText"), QStringLiteral("Primer\non steel"));
    const QImage image = Preview()->findChild<QLabel *>(QStringLiteral("ParamImage"))->pixmap().toImage();
    ASSERT_EQ(image.size(), QSize(TZQParamPreview::ImageWidth, TZQParamPreview::ImageHeight));
    EXPECT_EQ(QColor(image.pixel(2, 2)), QColor(250, 250, 240));

    main->FileView()->ShowFile(dir.filePath(QStringLiteral("Steel 5MHz.zqp")));
    QCoreApplication::processEvents();
    EXPECT_TRUE(Preview()->isVisible());

    Touch(dir.filePath(QStringLiteral("notes.txt")));
    main->FileView()->ShowFile(dir.filePath(QStringLiteral("notes.txt")));
    QCoreApplication::processEvents();
    // A file that is neither a parameter nor a curve file hides the preview.
    EXPECT_FALSE(Preview()->isVisible());
}
