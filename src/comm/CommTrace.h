#pragma once

#include "Buffer.h"
#include "ErrMsg.h"
#include "TelegramData.h"

#include <QElapsedTimer>
#include <QFile>
#include <QString>

#include <mutex>

// The communication log for support: every telegram both ways and what the
// exchange made of it (time-out, refusal, repeat, resynchronisation), one
// line per event with the milliseconds since the log began. Plain ASCII, so
// it can be mailed as it is. Lines go out as they happen (also from a
// transport's receive thread), so a log of a run that hung is complete up to
// that point.
class TCommTrace
{
public:
    ~TCommTrace();

    // Starts the log at path, first line header; false with error set when
    // the file cannot be written.
    bool Open(const QString &path, const QString &header, QString *error = nullptr);
    void Close();
    bool IsOpen() const;
    QString FileName() const { return FFile.fileName(); }

    // A request written, with its frame.
    void Request(const TBuffer &request, const TBuffer &frame);
    // Any other frame written (an answer to the gauge's own request).
    void Written(const TBuffer &frame);
    // A frame received, as decoded.
    void Received(const TTelegramData &telegram, TErrMsg decode, const TBuffer &frame);
    // What the exchange did: "time-out after 40 ms", "resynchronise" ...
    void Note(const QString &text);

    // The line command a request buffer carries ("*FFR [1E]").
    static QString DescribeRequest(const TBuffer &request);

private:
    void WriteLine(char direction, const QString &text);

    mutable std::mutex FLock;
    QFile FFile;
    QElapsedTimer FClock;
};
