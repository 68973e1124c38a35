#pragma once

#include "base/FileNameCharacters.h"

#include <QString>
#include <QStringList>
#include <QTextStream>

#include <functional>
#include <map>
#include <memory>

class TCommTrace;
class TZYKComm2Item;

// One run of a command-line command: its own arguments and the global options.
struct TCliContext
{
    QStringList args;       // what follows the command name, global options removed
    QString port;           // --port PORT (empty when not given)
    bool json = false;      // --json
    QTextStream &out;
    QTextStream &err;
    std::shared_ptr<TCommTrace> trace;  // --trace FILE (null when not given)

    // Opens the gauge port of --port, with the communication log attached;
    // null with error set when it cannot be opened.
    std::unique_ptr<TZYKComm2Item> OpenPort(QString &error) const;

    // Removes "--name" from args; true when it was there.
    bool TakeFlag(const QString &name);
    // Removes "--name VALUE" or "--name=VALUE" from args; fallback when absent.
    QString TakeOption(const QString &name, const QString &fallback = {});
    // Reports unexpected leftovers ("--x") as a usage error; true when none.
    bool NoUnknownOptions();
};

using TCliHandler = std::function<int(TCliContext &)>;

struct TCliCommandInfo
{
    QString usage;    // e.g. "batch show FILE [--json] [--readings]"
    QString summary;
    TCliHandler handler;
    // Whether a run with these arguments draws (and so needs a GUI
    // application object); null for commands that never do.
    std::function<bool(const QStringList &)> needsWidgets;
};

// Commands register themselves from their own file:
//   static TCliCommandRegistrar reg("frame", "frame 'LINE'", "Print a request frame", RunFrame);
std::map<QString, TCliCommandInfo> &CliCommands();

struct TCliCommandRegistrar
{
    TCliCommandRegistrar(const QString &name, const QString &usage, const QString &summary, TCliHandler handler,
                         std::function<bool(const QStringList &)> needsWidgets = {})
    {
        CliCommands()[name] = {usage, summary, std::move(handler), std::move(needsWidgets)};
    }
};

// A text from the gauge for the terminal: control characters (which could
// start escape sequences) are shown as "?".
inline QString PrintableText(QString text)
{
    for (QChar &c : text) {
        if (IsControlCharacter(c))
            c = u'?';
    }
    return text;
}

// Exit codes: 0 only on full success; 130 (128 + SIGINT) when Ctrl+C stopped
// the work.
enum TCliExit { cliOk = 0, cliFailed = 1, cliUsage = 2, cliInterrupted = 130 };
