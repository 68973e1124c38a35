// viewshot FILE OUTDIR [--edition dalvo7|kavra7]
// Renders the batch views of a batch file offscreen and saves one PNG per
// page and series tab into OUTDIR. The batch file is never written.

#include "base/Settings.h"
#include "base/UserDialog.h"
#include "present/ui/BatchPageSet.h"
#include "store/batch/BatchObject.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QTabWidget>
#include <QTextStream>

#include <cstdio>

namespace {

// Lets the batch load run without a user: messages go to stderr, every question is answered No,
// status, progress and beeps are dropped, and no file is ever chosen.
class TStderrDialog : public IUserDialog
{
public:
    void ShowMessage(const QString &text) override { std::fprintf(stderr, "%s\n", qPrintable(text)); }
    TAnswer AskQuestion(const QString &, bool) override { return TAnswer::No; }
    void ShowStatus(const QString &) override {}
    void ShowProgress(qint64, qint64) override {}
    void Beep() override {}
    QString ChooseFile(const QString &, const QString &, const QStringList &) override { return {}; }
};

int Usage()
{
    std::fprintf(stderr, "Usage: viewshot FILE OUTDIR [--edition dalvo7|kavra7]\n");
    return 2;
}

// Example: "Trend Chart" becomes "trend_chart".
QString FileNamePart(QString text)
{
    text.replace(QLatin1Char(' '), QLatin1Char('_'));
    return text.toLower();
}

// The series tabs of a page: the page itself, or shown inside it (the
// overview's pies below the batch fields); null when it has none.
QTabWidget *SeriesTabs(QWidget &page)
{
    if (auto *tabs = qobject_cast<QTabWidget *>(&page))
        return tabs;
    for (QTabWidget *tabs : page.findChildren<QTabWidget *>()) {
        // Only a visible tab widget whose object name ends in "Series" counts, and the first one
        // findChildren returns is used.
        if (tabs->objectName().endsWith(QLatin1String("Series")) && !tabs->isHidden())
            return tabs;
    }
    return nullptr;
}

bool Grab(QWidget &widget, const QString &path)
{
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and renames it only on commit, so a failed grab or save
    // leaves no partial PNG at path.
    if (!file.open(QIODevice::WriteOnly) || !widget.grab().save(&file, "PNG") || !file.commit()) {
        std::fprintf(stderr, "Cannot write %s\n", qPrintable(path));
        return false;
    }
    // Each written path goes to stdout, and errors go to stderr.
    std::printf("%s\n", qPrintable(path));
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    // The default is offscreen, so no display is needed, and a platform already set in the
    // environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStringList arguments = QApplication::arguments().mid(1);
    TEdition edition = edCoatingThickness;
    // --edition may stand anywhere, and its value must follow it. A missing or unknown value leads
    // to Usage. Example: "b.bat out --edition kavra7" leaves the arguments b.bat and out with the
    // ultrasonic edition, and without the option the edition is coating thickness.
    const int editionAt = arguments.indexOf(QStringLiteral("--edition"));
    if (editionAt >= 0) {
        const QString name = arguments.value(editionAt + 1);
        if (name == QLatin1String("kavra7"))
            edition = edUltrasonic;
        else if (name != QLatin1String("dalvo7"))
            return Usage();
        arguments.remove(editionAt, 2);
    }
    if (arguments.size() != 2)
        return Usage();
    const QString file = arguments.at(0);
    const QString outDir = arguments.at(1);
    if (!QFileInfo(file).isFile()) {
        std::fprintf(stderr, "No such batch file: %s\n", qPrintable(file));
        return 1;
    }
    // mkpath also succeeds when the directory already exists.
    if (!QDir().mkpath(outDir)) {
        std::fprintf(stderr, "Cannot create %s\n", qPrintable(outDir));
        return 1;
    }

    TStderrDialog dialog;
    TBatchObject batch(file, &dialog);
    // A rejected file has already been reported through the dialog, so the program only returns 1.
    if (batch.FileRejected())
        return 1;
    // System defaults are used, not the settings of whoever runs the tool, so the output depends
    // only on the batch file and the edition.
    const TSettingsRecord settings = TSettings(TSettings::SystemDefaults()).Record;
    const TBatchViewOptions options = TBatchViewOptions::From(edition, brKorventhalium, settings);

    QTabWidget pages;
    pages.setObjectName(QStringLiteral("BatchPageControl"));
    // A fixed window size makes images of the same batch comparable between runs.
    pages.resize(900, 600);
    TBatchPageSet pageSet(pages, batch, options, dialog);
    pageSet.Fill();
    pages.show();

    bool written = true;
    for (int page = 0; page < pages.count(); ++page) {
        // Hidden pages are skipped, but names use the page index plus 1, so the numbering keeps
        // its gaps.
        if (!pages.isTabVisible(page))
            continue;
        pages.setCurrentIndex(page);
        const QString name = QStringLiteral("%1-%2").arg(page + 1).arg(FileNamePart(pages.tabText(page)));
        QTabWidget *series = SeriesTabs(*pages.widget(page));
        if (!series) {
            // Processing events lets layout and any calls queued by showing the page run before
            // the grab.
            QApplication::processEvents();
            // Grab comes first in the expression, so it still runs after an earlier failure, while
            // written stays false once any grab fails.
            written = Grab(pages, QDir(outDir).filePath(name + QStringLiteral(".png"))) && written;
            continue;
        }
        for (int tab = 0; tab < series->count(); ++tab) {
            if (!series->isTabVisible(tab))
                continue;
            series->setCurrentIndex(tab);
            QApplication::processEvents();
            const QString path = QDir(outDir).filePath(
                QStringLiteral("%1-%2.png").arg(name, FileNamePart(series->tabText(tab))));
            // The whole page control is grabbed, tab bars included, into a name such as
            // "2-overview-thickness.png".
            written = Grab(pages, path) && written;
        }
    }
    // Only looked at: nothing goes back into the file.
    batch.DiscardChanges();
    // The tool returns 0 only when every image was written.
    return written ? 0 : 1;
}
