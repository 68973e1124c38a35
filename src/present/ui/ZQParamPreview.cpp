/*
 * Shows an ultrasonic parameter set inside an existing host widget. The constructor swaps the
 * host's layout for a form of selectable labels above a fixed-size image. ParameterFileFor maps a
 * chosen path to the ".zqp" parameter file to preview, and it needs the ".zqp" and ".pic" pair to
 * exist together. Show loads that file as an ini file, reads the parameters and the A-scan curve
 * from the ".pic" beside it, fills the labels, renders the image in the colour scheme stored under
 * appDataDir and only then shows the host.
 */
#include "present/ui/ZQParamPreview.h"

#include "base/IniFile.h"
#include "setup/ZQColorSchemeStore.h"
#include "setup/ui/AScanRenderer.h"
#include "store/ultrasonic/ZQParamFile.h"

#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The file beside path with the same base name and the extension given,
// in whatever case it is spelt; empty when there is none.
QString Sibling(const QFileInfo &info, const QString &extension)
{
    const QString found = TZQParamFile::ExistingWithExtension(info.filePath(), extension);
    // A name returned for a file that does not exist becomes empty, so callers can test for
    // presence with isEmpty.
    return QFileInfo(found).isFile() ? found : QString();
}

QLabel *AddRow(QFormLayout *form, QWidget *parent, const QString &caption, const char *name)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    form->addRow(caption, label);
    return label;
}

} // namespace

TZQParamPreview::TZQParamPreview(QWidget &host, const QString &appDataDir)
    : FHost(host)
    , FAppDataDir(appDataDir)
{
    // A widget can hold only one layout, so the old layout is deleted before the new QVBoxLayout
    // is installed on the host.
    delete host.layout();
    auto *layout = new QVBoxLayout(&host);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *form = new QFormLayout;
    FName = AddRow(form, &host, QObject::tr("Parameter name:"), "ParamName");
    FUser = AddRow(form, &host, QObject::tr("User name:"), "ParamUser");
    FText = AddRow(form, &host, QObject::tr("Information:"), "ParamText");
    FText->setWordWrap(true);
    layout->addLayout(form);
    FImage = new QLabel(&host);
    FImage->setObjectName(QStringLiteral("ParamImage"));
    // The image has the same fixed size as the render in Show, so the pixmap is never scaled.
    FImage->setFixedSize(ImageWidth, ImageHeight);
    layout->addWidget(FImage);
    layout->addStretch(1);
}

QString TZQParamPreview::ParameterFileFor(const QString &path, bool ultrasonicEdition)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return {};
    // Upper-casing lets "zqp", "ZQP" and "Zqp" all match.
    const QString extension = info.suffix().toUpper();
    if (extension == QLatin1String("ZQP"))
        return Sibling(info, QStringLiteral("pic")).isEmpty() ? QString() : info.absoluteFilePath();
    if (extension == QLatin1String("PIC") && ultrasonicEdition)
        return Sibling(info, QStringLiteral("zqp"));
    return {};
}

bool TZQParamPreview::Show(const QString &parameterFile)
{
    TIniFile ini;
    if (!ini.Load(parameterFile))
        return false;
    TZQDiagramData data;
    // Reset runs before reading, so any field the file does not set keeps its reset value.
    data.Reset();
    TZQParamFile::ReadParameters(ini, data, kZQNoSensorVersion);
    const int samples = TZQParamFile::ReadCurve(Sibling(QFileInfo(parameterFile), QStringLiteral("pic")), data.Diagram);
    // Example: a counter of 500 with 300 samples read becomes 300, and a negative sample count
    // acts as 0.
    data.DiagramCounter = std::clamp(data.DiagramCounter, 0, std::max(samples, 0));

    FName->setText(data.Name);
    FUser->setText(data.User);
    FText->setText(data.TextLines().join(u'\n'));
    // The scheme is read again on every Show, so a changed scheme appears in the next preview.
    const TZQColorSchemeStore scheme(FAppDataDir);
    FImage->setPixmap(QPixmap::fromImage(
        TAScanRenderer::Render(data, scheme.Scheme(), QSize(ImageWidth, ImageHeight))));
    // When the load fails, the function has already returned false without touching the labels or
    // showing the host.
    FHost.show();
    return true;
}
