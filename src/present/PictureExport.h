#pragma once

#include <QString>
#include <QStringList>

#include <vector>

struct TBatchPicture;

// Writes a batch's pictures back to files, byte for byte as stored.
class TPictureExport
{
public:
    // The picture's name as a file name: any folder part stripped (both
    // separators), control characters dropped; "picture" when nothing
    // usable is left.
    static QString FileNameOf(const QString &pictureName);
    // Writes the stored bytes into fileName (replacing an existing regular
    // file, only once the new one is complete; never the batch file input).
    static bool Write(const TBatchPicture &picture, const QString &fileName, QString &error,
                      const QString &input = QString());
    // Writes every picture into folder under its file name; pictures of the
    // same name get " (2)", " (3)" ... before the extension, so none is lost.
    // The names written are added to written. A picture that cannot be
    // written does not stop the others: false at the end, and error names
    // each one that failed, a line each.
    static bool WriteAll(const std::vector<TBatchPicture> &pictures, const QString &folder, QStringList &written,
                         QString &error, const QString &input = QString());
};
