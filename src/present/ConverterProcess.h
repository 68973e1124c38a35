#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// One run of the office suite's headless document converter ("soffice
// --headless --convert-to"), kept on a leash: it runs in a process group
// of its own with a private, temporary profile. When it does not finish in
// time, when the caller cancels, or when the program is asked to end
// (SIGINT, SIGTERM) meanwhile, the whole group is ended, not only the
// process started (the suite starts further processes), and the profile is
// removed. A signal that arrived is raised again afterwards, so the program
// then ends as it would have.
class TConverterProcess
{
public:
    using TCancelled = std::function<bool()>;

    // The converter found on PATH; empty when there is none.
    static QString Program();

    // Converts source into outDir as format ("xls", "rtf"...); the path of
    // the new file, or empty with Error() set.
    QString Convert(const QString &source, const QString &format, const QString &outDir, int timeoutMs,
                    const TCancelled &cancelled = {});
    const QString &Error() const { return FError; }

private:
    QString FError;
};
