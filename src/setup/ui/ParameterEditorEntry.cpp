/*
 * Opens the parameter editor, either from the main window's action or from a command-line file.
 * Opening runs inside the main window's busy section and the explorer's busy hook, and is put off
 * while either is working.
 */
#include "ParameterEditorEntry.h"

#include "base/ui/ShellWindow.h"
#include "setup/ui/FormParameter.h"

#include <QAction>
#include <QFileInfo>
#include <QTimer>

TParameterEditorEntry::TParameterEditorEntry(TShellWindow &main, THooks hooks)
    : QObject(&main)
    , FMain(main)
    , FHooks(std::move(hooks))
{
    // The action is connected only in the ultrasonic edition; in any other edition the object does
    // nothing.
    if (main.Info().Edition() != edUltrasonic)
        return;
    connect(main.Action(QStringLiteral("ActionShowAPicture")), &QAction::triggered, this, [this] { Open(); });
}

bool TParameterEditorEntry::TakeOpenEditorArgument(QStringList &arguments, QString &file)
{
    const qsizetype at = arguments.indexOf(QStringLiteral("--open-editor"));
    if (at < 0)
        return false;
    file.clear();
    qsizetype count = 1;
    // The following argument is taken only when its suffix is "zqp", in any case. "--open-editor
    // a.ZQP" removes two arguments; "--open-editor x.txt" removes only the flag and leaves file
    // empty.
    if (at + 1 < arguments.size() && QFileInfo(arguments.at(at + 1)).suffix().compare(QLatin1String("zqp"), Qt::CaseInsensitive) == 0) {
        file = arguments.at(at + 1);
        count = 2;
    }
    arguments.remove(at, count);
    return true;
}

void TParameterEditorEntry::OpenWhenIdle(const QString &fileName)
{
    const bool working = FMain.IsBusy() || (FHooks.ExplorerWorking && FHooks.ExplorerWorking());
    if (working || !FMain.isVisible()) {
        // Retries every 200 ms until the main window is visible and neither it nor the explorer is
        // busy.
        QTimer::singleShot(200, this, [this, fileName] { OpenWhenIdle(fileName); });
        return;
    }
    Open(fileName);
}

void TParameterEditorEntry::Open(const QString &fileName)
{
    if (FMain.IsBusy())
        return;
    FMain.BeginBusy(false);
    if (FHooks.ExplorerBusy)
        FHooks.ExplorerBusy(true);
    {
        // The editor sits in its own scope, so it is destroyed before the explorer is released and
        // the busy section ends.
        TFormParameter editor(FHooks.Connection ? FHooks.Connection() : nullptr, FMain.Dialog(), FMain.Info().DataDir(),
                              FMain.Info().AppDataDir(), &FMain);
        editor.SetPlacement(&FMain.Settings().ParamForm);
        editor.SetPendingFile(fileName);
        editor.exec();
    }
    if (FHooks.ExplorerBusy)
        FHooks.ExplorerBusy(false);
    FMain.EndBusy();
}
