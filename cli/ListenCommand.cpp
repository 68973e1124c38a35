/*
 * Collects the gauge's live readings and saves them as a batch file. It reads the options and, for
 * a named file, makes sure that file does not exist yet. It then opens a session on the gauge and
 * starts a direct import whose OnReading callback prints each reading as it comes in. A polling
 * loop runs until Ctrl+C, the count, the time limit or a lost link ends it. After that the import
 * is finished (which puts the gauge's output back) and the readings are saved. The exit code
 * reflects a lost link or a count that was not reached, even when some readings were saved.
 */
#include "ExplorerSession.h"
#include "SavedSettings.h"

#include "base/ProgramInfo.h"
#include "base/Settings.h"
#include "explorer/DirectImport.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>

// Live readings: the gauge's data output listed as it arrives and saved as
// a batch file with the active batch's parameters.

namespace {

const QString Usage = QStringLiteral("Usage: --port PORT listen [--to FILE] [--count N] [--seconds S]");

struct TListenOptions
{
    QString File;
    int Count = 0;     // 0: no limit
    int Seconds = 0;   // 0: no limit
};

bool ParseOptions(TCliContext &context, TListenOptions &options)
{
    options.File = context.TakeOption(QStringLiteral("--to"));
    bool countOk = true, secondsOk = true;
    const QString count = context.TakeOption(QStringLiteral("--count"), QStringLiteral("0"));
    const QString seconds = context.TakeOption(QStringLiteral("--seconds"), QStringLiteral("0"));
    options.Count = count.toInt(&countOk);
    options.Seconds = seconds.toInt(&secondsOk);
    if (!context.NoUnknownOptions())
        return false;
    // toInt clears the ok flag for text that is not a number, so "--count abc" is a usage error
    // just like "--count -1" or a stray positional argument.
    if (!countOk || !secondsOk || options.Count < 0 || options.Seconds < 0 || !context.args.isEmpty()) {
        context.err << Usage << Qt::endl;
        return false;
    }
    return true;
}

// The file to write: as given (with the batch-file extension when it has
// none), else the active batch's name in the current folder.
QString TargetFile(const QString &given, const QString &batchName)
{
    const QString extension = TProgramInfo::Current().BatchExtension();
    QString file = given;
    if (file.isEmpty())
        file = batchName == QLatin1String("---") ? QStringLiteral("Direct Import") : batchName;
    if (QFileInfo(file).suffix().isEmpty())
        file += u'.' + extension;
    return file;
}

bool TargetFree(TCliContext &context, const QString &file)
{
    if (!QFileInfo::exists(file))
        return true;
    context.err << "File already exists: " << file << " (name another with --to)" << Qt::endl;
    return false;
}

int RunListen(TCliContext &context)
{
    TListenOptions options;
    if (!ParseOptions(context, options))
        return cliUsage;
    // A named file is checked before the gauge is touched; the default
    // name needs the gauge's active batch.
    if (!options.File.isEmpty() && !TargetFree(context, TargetFile(options.File, QString())))
        return cliFailed;
    TExplorerSession session;
    if (!session.Open(context))
        return cliFailed;
    TGaugeExplorer &explorer = *session.Explorer;
    const TTreeData &root = explorer.Root()->Data;
    // Only a root model code of 6 or 7 goes on to the import.
    if (root.ModelCode != 6 && root.ModelCode != 7) {
        context.err << "This gauge sends no live readings to the PC." << Qt::endl;
        return cliFailed;
    }
    // The base unit comes from the desktop program's saved settings.
    TDirectImport import(explorer, SavedSettings().BaseUnit);
    import.OnReading = [&context](const TDirectReading &reading) {
        context.out << reading.Number << ' ' << PrintableText(reading.Text()) << Qt::endl;
    };
    if (!import.Start()) {
        context.err << "No gauge connected." << Qt::endl;
        return cliFailed;
    }
    // For a named file this repeats the early check; for the default name it is the first check,
    // because the batch name is known only after Start.
    const QString file = TargetFile(options.File, import.BatchName());
    if (!TargetFree(context, file))
        return cliFailed;
    if (import.NoteNeeded())
        context.err << TDirectImport::EnableOutputNote.trimmed() << Qt::endl;
    context.err << "Listening to " << PrintableText(import.GaugeText()) << ", batch " << PrintableText(import.BatchName())
                << "; Ctrl+C ends and saves." << Qt::endl;

    QElapsedTimer clock;
    clock.start();
    bool lost = false;
    // Idle drives the port, and OnReading fires from it. The 2 ms sleep keeps the loop from
    // spinning. The checks run in this order: interrupt, count, time, link. The link result is
    // stored in lost so it can be reported after the loop.
    while (!InterruptRequested()) {
        session.Item->Idle();
        QThread::msleep(2);
        if (options.Count > 0 && int(import.List().Readings().size()) >= options.Count)
            break;
        // The qint64 cast keeps large values from overflowing int; 3,000,000 seconds times 1000
        // already exceeds int's range.
        if (options.Seconds > 0 && clock.elapsed() >= qint64(options.Seconds) * 1000)
            break;
        if ((lost = import.LinkLost()))
            break;
    }
    // Setting the output back and reading the parameters must not stop at
    // the Ctrl+C that ended the listening.
    session.CancelOnInterrupt = false;
    if (lost)
        context.err << TDirectImport::LinkLostText << Qt::endl;
    // Finish is attempted even after a lost link; if it fails, only a note is printed and saving
    // still goes ahead.
    if (!import.Finish())
        context.err << TDirectImport::OutputNotRestoredText << Qt::endl;
    const size_t received = import.List().Readings().size();
    if (received == 0) {
        context.err << "No readings received; no file written." << Qt::endl;
        // An empty result is a failure only when a count was asked for or the link was lost; a
        // plain Ctrl+C or time limit with nothing received ends with cliOk.
        return options.Count > 0 || lost ? cliFailed : cliOk;
    }
    if (!import.Save(file)) {
        context.err << "The readings could not be saved to " << file << ": " << import.LastError() << Qt::endl;
        return cliFailed;
    }
    context.err << received << (received == 1 ? " reading" : " readings") << " saved to " << file << Qt::endl;
    // With --count 10 and Ctrl+C after 4 readings, the 4 readings are saved but the result is
    // cliFailed.
    return lost || (options.Count > 0 && int(received) < options.Count) ? cliFailed : cliOk;
}

} // namespace

static TCliCommandRegistrar registrar(QStringLiteral("listen"),
                                      QStringLiteral("--port PORT listen [--to FILE] [--count N] [--seconds S]"),
                                      QStringLiteral("List the gauge's live readings and save them as a batch file"),
                                      RunListen);
