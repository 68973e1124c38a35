#pragma once

#include <QObject>
#include <QStringList>

#include <functional>

class TShellWindow;
class TZYKComm2Item;

// The main window's way into the ultrasonic parameter editor: the
// "A-scan image" action and the program argument "--open-editor [FILE.zqp]".
// The editor is shown modally inside a busy section of the main window (no
// wait bar); the gauge explorer is kept out of the connection meanwhile.
class TParameterEditorEntry : public QObject
{
    Q_OBJECT

public:
    struct THooks
    {
        // The open connection to the gauge, or null.
        std::function<TZYKComm2Item *()> Connection;
        // The gauge explorer's busy section around the editor (true: begin).
        std::function<void(bool busy)> ExplorerBusy;
        // True while the gauge explorer works.
        std::function<bool()> ExplorerWorking;
    };

    TParameterEditorEntry(TShellWindow &main, THooks hooks);

    // Takes "--open-editor" and a following ".zqp" file name out of
    // arguments. True when it was there; file is the set to load, or empty.
    static bool TakeOpenEditorArgument(QStringList &arguments, QString &file);

    // Shows the editor modally; fileName (when given) is loaded once it shows.
    void Open(const QString &fileName = {});
    // As Open, once the start-up work (connecting, reading the gauge) is done.
    void OpenWhenIdle(const QString &fileName = {});

private:
    TShellWindow &FMain;
    THooks FHooks;
};
