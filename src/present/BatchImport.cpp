/*
 * Appends the readings of a second batch file to the open batch. Run rejects a missing target or
 * the same file, loads the source and checks it with CheckSource. If the check passes, Append
 * copies each series and recalculates. The result also carries the source's pictures and notes for
 * the caller.
 */
#include "BatchImport.h"

#include <QDir>
#include <QFileInfo>

const QString TBatchImport::NoBatchMessage = QStringLiteral("No batch has been opened !");
const QString TBatchImport::SameFileMessage = QStringLiteral("Same file !");
const QString TBatchImport::BadBlockSizeMessage = QStringLiteral("Bad block size !");

namespace {

bool IsSameFile(const QString &a, const QString &b)
{
    // Empty paths never match. Existing files compare by canonical path, which resolves links and
    // "..", and other paths by absolute path.
    if (a.isEmpty() || b.isEmpty())
        return false;
    const QFileInfo first(a);
    const QFileInfo second(b);
    if (first.exists() && second.exists())
        return first.canonicalFilePath() == second.canonicalFilePath();
    return first.absoluteFilePath() == second.absoluteFilePath();
}

} // namespace

char TBatchImport::NoteKindOf(std::uint8_t flags)
{
    // Gives 'M' for flags exactly rfCounted, 'm' for other flags with rfPresent and 'g' otherwise.
    if (flags == rfCounted)
        return 'M';
    return (flags & rfPresent) ? 'm' : 'g';
}

TBatchImport::TResult TBatchImport::Run(TBatchObject *target, const QString &path)
{
    TResult result;
    if (!target) {
        result.Error = NoBatchMessage;
        return result;
    }
    if (IsSameFile(target->FileName(), path)) {
        result.Error = SameFileMessage;
        return result;
    }
    TBatchObject source(path);
    result.Error = CheckSource(*target, source, path);
    if (result.Error.isEmpty()) {
        result.ImportText = QStringLiteral("Import from: ") + QFileInfo(path).fileName();
        Append(*target, source, result.ImportText);
        result.Pictures = source.Pictures();
        result.Notes = source.Notes();
        result.Imported = true;
    }
    // The second batch is only read: it must never be written back.
    source.DiscardChanges();
    return result;
}

QString TBatchImport::CheckSource(const TBatchObject &target, const TBatchObject &source, const QString &path)
{
    const QString shownPath = QDir::toNativeSeparators(path);
    // Checks run in this order: file exists, file readable, block size, series count; the first
    // failure gives the message.
    if (!source.FileExisted())
        return QStringLiteral("The batch file \"%1\" does not exist; nothing was imported.").arg(shownPath);
    if (source.FileRejected())
        return QStringLiteral("The file \"%1\" is not a batch file that can be read; nothing was imported.")
            .arg(shownPath);
    if (source.BlockSize() != target.BlockSize())
        return BadBlockSizeMessage;
    if (source.SeriesCount() != target.SeriesCount())
        return QStringLiteral("The batch \"%1\" has %2 series and the open batch %3; nothing was imported.")
            .arg(shownPath)
            .arg(source.SeriesCount())
            .arg(target.SeriesCount());
    return {};
}

// Series stay index-aligned (deleting a reading acts on its index in every
// series), so every series gets the readings of its counterpart.
void TBatchImport::Append(TBatchObject &target, const TBatchObject &source, const QString &importText)
{
    for (int s = 0; s < target.SeriesCount(); ++s) {
        const TReadingList &from = source.Series(s).Readings;
        TStatData &into = target.Series(s);
        // An empty source series is skipped, and its target is not marked modified.
        if (from.empty())
            continue;
        // first is where the appended readings begin: with 120 readings already there, the import
        // note points at index 120.
        const std::size_t first = into.Readings.size();
        into.Readings.reserve(first + from.size());
        for (const TReadingRecord &record : from) {
            // Only value, flags and calibration number are carried over; other fields keep their
            // defaults.
            TReadingRecord copy;
            copy.Value = record.Value;
            copy.Flags = record.Flags;
            copy.CalNumber = record.CalNumber;
            into.Readings.push_back(copy);
        }
        if (s == 0)
            into.Notes.push_back({NoteKindOf(from[0].Flags), static_cast<std::int32_t>(first), importText});
        into.Modified = true;
    }
    target.CalcStatistics();
}
