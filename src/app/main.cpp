/*
 * Starts the program. It reads the port and editor options out of the command line, lets an
 * already running instance take over, loads the translation and shows the splash. It then builds
 * the main window and the panes that attach to it, wires hand-over and termination to the window,
 * shows it and queues the start-up steps before entering the event loop. Locals are destroyed in
 * reverse order, so the editor entry, the batch views and the explorer go before the window they
 * hold references to.
 */
#include "base/ProgramInfo.h"
#include "base/SingleInstance.h"
#include "app/FormStart.h"
#include "app/MainScreen.h"
#include "app/TerminationWatch.h"
#include "explorer/GaugeExplorer.h"
#include "explorer/ui/GaugeExplorerPane.h"
#include "present/ui/BatchViews.h"
#include "setup/ui/ParameterEditorEntry.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QTranslator>

namespace {

// Loads the language module for the language of Settings.ini, before any
// window exists; without one the built-in English texts stay.
void LoadLanguage(QApplication &app, const TProgramInfo &info, QTranslator &translator)
{
    const QString module = FindLanguageModule(QApplication::applicationFilePath(), info.Language());
    if (!module.isEmpty() && translator.load(module))
        app.installTranslator(&translator);
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const TProgramInfo &info = TProgramInfo::Current();
    QApplication::setApplicationName(info.ProductName());
    QApplication::setApplicationDisplayName(info.ProductName());
    // mid(1) drops the program path, so the list holds only the arguments.
    QStringList arguments = QApplication::arguments().mid(1);
    // The port and editor options are read before the single-instance check, so the arguments as
    // they then stand are what a running instance is handed.
    const QString port = TGaugeExplorerPane::TakePortArgument(arguments);
    QString editorFile;
    const bool openEditor = TParameterEditorEntry::TakeOpenEditorArgument(arguments, editorFile);

    TSingleInstance instance(info.ProductName());
    // When another instance already holds the name, this start passes on its arguments and ends
    // with 0 before any window is built.
    if (!instance.Claim()) {
        instance.HandOver(TSingleInstance::HandOverText(arguments));
        return 0;
    }

    QTranslator translator;
    LoadLanguage(app, info, translator);

    // WA_DeleteOnClose deletes the splash when it closes, and the QPointer then reads null instead
    // of dangling.
    QPointer<TFormStart> splash = new TFormStart(TStartContent::Of(info), TFormStart::fmSplash);
    splash->setAttribute(Qt::WA_DeleteOnClose);
    splash->show();
    splash->repaint();
    // Lets the splash paint before the window is constructed.
    QApplication::processEvents();

    const QString title = splash->ProductLabel() + QLatin1Char(' ') + splash->EditionLabel();
    QApplication::setApplicationDisplayName(title);

    // No dialog and no link are given, so the window creates its own connection manager and link,
    // and ZYKComm2Manager1 is not null below.
    TMainScreen mainScreen(info);
    TGaugeExplorerPane explorer(mainScreen, {*mainScreen.GaugePanel(), *mainScreen.ConnectionLink(), mainScreen.ZYKComm2Manager1()});
    // Freed before the window: a changed batch is saved while the views still stand.
    TBatchViews batchViews(mainScreen, *mainScreen.FileView());
    // Each of the three callbacks checks explorer.Explorer() first: no gauge gives a null
    // connection, no busy change and "not busy".
    TParameterEditorEntry editorEntry(
        mainScreen, {[&explorer]() -> TZYKComm2Item * {
                         return explorer.Explorer() ? &explorer.Explorer()->Connection() : nullptr;
                     },
                     [&explorer](bool busy) {
                         if (TGaugeExplorer *gauge = explorer.Explorer())
                             busy ? gauge->BeginBusy(false) : gauge->EndBusy();
                     },
                     [&explorer] { return explorer.Explorer() && explorer.Explorer()->Busy(); }});
    // The title is built from the splash's product and edition labels, with a suffix for
    // pre-release builds.
    mainScreen.setWindowTitle(title + (info.PreRelease() ? QStringLiteral(" - Testversion") : QString()));
    mainScreen.SetCommandLine(arguments);
    mainScreen.SetSplash(splash);
    QObject::connect(&instance, &TSingleInstance::HandOverReceived, &mainScreen, &TMainScreen::ReceiveHandOver);
    // Only now: a hand-over accepted earlier would reach nobody and be lost.
    instance.Listen();
    TTerminationWatch termination;
    QObject::connect(&termination, &TTerminationWatch::Terminated, &mainScreen, [&mainScreen] {
        // A modal window (the parameter editor) runs its own loop: it goes first.
        if (QWidget *modal = QApplication::activeModalWidget())
            modal->close();
        // A zero timer lets the modal window's own loop unwind before the main window is closed.
        QTimer::singleShot(0, &mainScreen, &TMainScreen::close);
    });
    // The window is shown first and the splash is raised above it; the deferred start posted next
    // closes the splash.
    mainScreen.ShowByState();
    splash->raise();
    mainScreen.PostGlobalMsg(TMainScreen::gcDeferredStart);
    if (!port.isEmpty())
        QTimer::singleShot(0, &explorer, [&explorer, port] { explorer.ConnectPort(port); });
    // The editor option is acted on only in the ultrasonic edition.
    if (openEditor && info.Edition() == edUltrasonic)
        QTimer::singleShot(0, &editorEntry, [&editorEntry, editorFile] { editorEntry.OpenWhenIdle(editorFile); });
    return app.exec();
}
