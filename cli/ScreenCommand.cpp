/*
 * Saves the gauge's display as a picture (the screen command) and presses gauge keys from the PC
 * (the key command). OpenRemote opens the session and accepts only gauge groups 1 to 3.
 * SaveDisplay lets the remote drive the port through OnIdle while Refresh reads the display,
 * optionally after pressing a key, and then saves the picture. The key command checks every key
 * name before connecting. It sends each key in turn, and when --out is given the last key goes
 * through SaveDisplay so the display is read after it.
 */
#include "ExplorerSession.h"

#include "setup/GaugeRemote.h"

// The gauge's display saved as a picture, and keys pressed from the PC.

namespace {

// The gauge connected and known to have a display that can be read.
bool OpenRemote(TCliContext &context, TExplorerSession &session)
{
    if (!session.Open(context))
        return false;
    const int group = session.Explorer->Root()->Data.GaugeGroup;
    if (group < 1 || group > 3) {
        context.err << "This gauge's display cannot be read." << Qt::endl;
        return false;
    }
    return true;
}

// Reads the display (after key) and writes it; false with the reason.
bool SaveDisplay(TCliContext &context, TExplorerSession &session, TGaugeRemote &remote, const QString &key,
                 const QString &file)
{
    TZYKComm2Item &item = *session.Item;
    // The lambda holds a reference to the session's item, so the remote must not be refreshed
    // after the session is gone.
    remote.OnIdle = [&item] { item.Idle(); };
    // For screen the key is empty, so the display is only read.
    const TGaugeRemote::TRefresh result = remote.Refresh(key);
    if (result != TGaugeRemote::rfDone) {
        // LinesRead against the picture height shows how far the read got before it failed.
        context.err << "The display could not be read (line " << remote.LinesRead() << " of "
                    << remote.Picture().Height() << " failed); no picture written." << Qt::endl;
        return false;
    }
    QString error;
    if (!remote.Picture().Save(file, &error)) {
        context.err << error << Qt::endl;
        return false;
    }
    // The printed name is FileNameFor(file), the name the picture was saved under.
    context.out << TDisplayPicture::FileNameFor(file) << Qt::endl;
    return true;
}

int RunScreen(TCliContext &context)
{
    const QString file = context.TakeOption(QStringLiteral("--out"));
    if (!context.NoUnknownOptions())
        return cliUsage;
    if (file.isEmpty() || !context.args.isEmpty()) {
        context.err << "Usage: --port PORT screen --out FILE.png|FILE.bmp" << Qt::endl;
        return cliUsage;
    }
    TExplorerSession session;
    if (!OpenRemote(context, session))
        return cliFailed;
    TGaugeRemote remote(session.Explorer->Gauge(), session.Explorer->Root()->Data.GaugeGroup, session.Dialog.get());
    return SaveDisplay(context, session, remote, {}, file) ? cliOk : cliFailed;
}

int RunKey(TCliContext &context)
{
    const QString file = context.TakeOption(QStringLiteral("--out"));
    if (!context.NoUnknownOptions())
        return cliUsage;
    // All names are checked before the gauge is opened, so a typo sends no key at all.
    for (const QString &key : std::as_const(context.args)) {
        if (!TGaugeRemote::KeyNames.contains(key)) {
            context.err << "Unknown key " << PrintableText(key) << "; keys: " << TGaugeRemote::KeyNames.join(u' ') << Qt::endl;
            return cliUsage;
        }
    }
    if (context.args.isEmpty()) {
        context.err << "Usage: --port PORT key KEY... [--out FILE]   (keys: 1 2 3 U D O E)" << Qt::endl;
        return cliUsage;
    }
    TExplorerSession session;
    if (!OpenRemote(context, session))
        return cliFailed;
    TGaugeRemote remote(session.Explorer->Gauge(), session.Explorer->Root()->Data.GaugeGroup, session.Dialog.get());
    bool answered = true;
    const QStringList keys = context.args;
    // With "U U E --out a.png", U and U go through Key.Execute and E goes through SaveDisplay;
    // without --out, all three go through Key.Execute.
    for (qsizetype i = 0; i < keys.size(); ++i) {
        // The display is read once, after the last key.
        const bool last = i + 1 == keys.size();
        if (last && !file.isEmpty()) {
            if (!SaveDisplay(context, session, remote, keys[i], file))
                return cliFailed;
        } else if (!session.Explorer->Gauge().Key.Execute(keys[i])) {
            answered = false;
        }
        // For the key sent through Refresh, confirmation comes from KeyAnswered.
        if (last && !file.isEmpty() && !remote.KeyAnswered())
            answered = false;
    }
    if (!answered) {
        context.err << "The gauge did not confirm every key." << Qt::endl;
        return cliFailed;
    }
    return cliOk;
}

} // namespace

static TCliCommandRegistrar screenRegistrar(QStringLiteral("screen"),
                                            QStringLiteral("--port PORT screen --out FILE.png|FILE.bmp"),
                                            QStringLiteral("Save the gauge's display as a picture"), RunScreen);
static TCliCommandRegistrar keyRegistrar(QStringLiteral("key"), QStringLiteral("--port PORT key KEY... [--out FILE]"),
                                         QStringLiteral("Press gauge keys (1 2 3 U D O E), then save the display"),
                                         RunKey);
