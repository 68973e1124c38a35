/*
 * Copies a PC folder tree into a directory, or the top level, of the connected gauge. Scan resets
 * all state, walks the folder into scanned records, turns them into entries whose gauge paths use
 * cut gauge names, collects warnings and problems, checks the names against each other and the
 * gauge, then sorts the entries. Insert works only after a Scan that left no problems: it looks
 * the target up again by its full path and replays the sorted entries in one busy section inside
 * PC mode. FCreated lists the gauge paths that were actually made.
 */
#include "StructureInsert.h"

#include "BatchUpload.h"
#include "BusySection.h"
#include "GaugeExplorer.h"
#include "GaugeTreeEdit.h"

#include "setup/GaugeElementName.h"
#include "store/batch/BatchObject.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <algorithm>

namespace {

QString Tr(const char *text)
{
    return QCoreApplication::translate("StructureInsert", text);
}

// The match ignores case, so "DATA" from the PC meets "Data" on the gauge; the first such child
// wins.
TGaugeTreeNode *ChildNamed(const TGaugeTreeNode &parent, const QString &name)
{
    for (const auto &child : parent.Children())
        if (child->Data.Name.compare(name, Qt::CaseInsensitive) == 0)
            return child.get();
    return nullptr;
}

QString KindWord(quint8 type)
{
    switch (type) {
    case etBatch: return Tr("a batch");
    case etParameterSet: return Tr("a parameter set");
    default: return Tr("an element");
    }
}

} // namespace

const QString TStructureInsert::IncompatibleText =
    QStringLiteral("This directory includes files incompatible with the gauge. They will not be added. ");
const QString TStructureInsert::NothingToAddText =
    QStringLiteral("The directory you have selected does not contain any files that could be added. ");
const QString TStructureInsert::TooDeepText = QStringLiteral(
    "From the insert position, a maximum number of 5 directory levels is allowed. Any further level will be ignored.");
const QString TStructureInsert::ShortenedText = QStringLiteral(
    "This data structure contains names including more than 15 characters. Such names will be shortened accordingly. ");

TStructureInsert::TStructureInsert(TGaugeExplorer &explorer) : FExplorer(explorer) {}

TStructureInsert::~TStructureInsert() = default;

bool TStructureInsert::Scan(const QString &folder, bool includeStart, TGaugeTreeNode *target)
{
    FTarget = target;
    FEntries.clear();
    FWarnings.clear();
    FProblems.clear();
    FShortened.clear();
    FIncompatible = 0;
    FTooDeep = false;
    if (!target || (target->Data.ElementType != etGauge && target->Data.ElementType != etDirectory)
        || !ActionsFor(target, FExplorer.UltrasonicEdition()).InsertStructure.Visible) {
        FProblems << Tr("A folder structure goes into a directory (or the top level) of a gauge with directories.");
        return false;
    }
    FTargetPath = target->PathWithoutRoot();
    FTargetFullPath = target->Path();
    const QFileInfo start(folder);
    if (!start.isDir()) {
        FProblems << Tr("No such folder: %1").arg(folder);
        return false;
    }
    std::vector<TScanned> found;
    // An element's level is this base plus the number of names in its path. Example: a target at
    // level 4 with includeStart puts the start folder at level 5.
    const int baseLevel = target->Level();
    if (includeStart) {
        const QStringList names{start.fileName()};
        if (baseLevel + 1 > MaxDirectoryLevel) {
            // The whole start folder is dropped here, so found stays empty and NothingToAddText
            // follows below.
            FTooDeep = true;
        } else {
            found.push_back({ikDirectory, start.absoluteFilePath(), names});
            Walk(start.absoluteFilePath(), names, baseLevel, found);
        }
    } else {
        Walk(start.absoluteFilePath(), {}, baseLevel, found);
    }

    for (const TScanned &scanned : found) {
        TEntry entry;
        // A rejected entry is dropped but leaves a problem, so Scan still fails.
        if (MakeEntry(scanned, entry))
            FEntries.push_back(std::move(entry));
    }
    if (FIncompatible > 0)
        FWarnings << IncompatibleText;
    if (FTooDeep)
        FWarnings << TooDeepText;
    if (!FShortened.isEmpty())
        FWarnings << ShortenedText + FShortened.join(QStringLiteral(", "));
    const bool anyFile = std::any_of(FEntries.begin(), FEntries.end(), [](const TEntry &e) { return e.Kind != ikDirectory; });
    // Directories alone do not count as something to add. The text is only added when no other
    // problem already explains the empty result.
    if (!anyFile && FProblems.isEmpty())
        FProblems << NothingToAddText;
    CheckNames();
    if (FProblems.isEmpty())
        CheckAgainstGauge();
    // Sorting runs even after a failure, so FEntries is always in insert order.
    Order();
    return FProblems.isEmpty();
}

void TStructureInsert::Walk(const QString &folder, const QStringList &names, int baseLevel, std::vector<TScanned> &found)
{
    // The batch suffix depends on the edition, and parameter-set files count only in the
    // ultrasonic edition. Every other file is counted as incompatible.
    const QString batchSuffix = FExplorer.UltrasonicEdition() ? QStringLiteral("zq7") : QStringLiteral("dv7");
    const QFileInfoList list = QDir(folder).entryInfoList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &info : list) {
        const QStringList childNames = names + QStringList{info.fileName()};
        // With baseLevel 2 and names {"A","B"}, the file "c.dv7" gets three names and so level 5.
        const int level = baseLevel + int(childNames.size());
        if (info.isDir()) {
            // Only linked directories are skipped; linked files are taken like any other.
            if (info.isSymLink())
                continue; // a link could lead round in a circle
            if (level > MaxDirectoryLevel) {
                FTooDeep = true;
                continue;
            }
            found.push_back({ikDirectory, info.absoluteFilePath(), childNames});
            Walk(info.absoluteFilePath(), childNames, baseLevel, found);
            continue;
        }
        const QString suffix = info.suffix().toLower();
        TKind kind;
        if (suffix == batchSuffix)
            kind = ikBatch;
        else if (suffix == QLatin1String("zqp") && FExplorer.UltrasonicEdition())
            kind = ikParameterSet;
        else {
            ++FIncompatible;
            continue;
        }
        // Files have their own limit, checked only after the kind is known. An incompatible file
        // that is too deep therefore counts as incompatible, not as too deep.
        if (level > MaxFileLevel) {
            FTooDeep = true;
            continue;
        }
        found.push_back({kind, info.absoluteFilePath(), childNames});
    }
}

bool TStructureInsert::MakeEntry(const TScanned &scanned, TEntry &entry)
{
    entry.Kind = scanned.Kind;
    entry.PcPath = scanned.PcPath;
    // Parent directory names are cut here without logging; each directory is logged through its
    // own entry.
    for (qsizetype i = 0; i + 1 < scanned.PcNames.size(); ++i)
        entry.GaugePath << TGaugeTreeEdit::GaugeName(scanned.PcNames[i]);
    QString ownName = scanned.PcNames.last();
    if (scanned.Kind == ikBatch) {
        // The loaded batch stays in the entry, shared, so Insert writes this object without
        // reading the file again.
        entry.Batch = std::make_shared<TBatchObject>(scanned.PcPath, &FExplorer.Dialog());
        if (entry.Batch->FileRejected()) {
            FProblems << Tr("The batch file %1 cannot be read.").arg(scanned.PcPath);
            return false;
        }
        const QString batchName = entry.Batch->BatchName().trimmed();
        // A blank batch name falls back to the file name without its last suffix: "run.1.dv7"
        // gives "run.1".
        ownName = batchName.isEmpty() ? QFileInfo(scanned.PcPath).completeBaseName() : batchName;
    } else if (scanned.Kind == ikParameterSet) {
        if (!TBatchUpload::IsParameterSetFile(scanned.PcPath)) {
            FProblems << Tr("Not a parameter-set file: %1").arg(scanned.PcPath);
            return false;
        }
        const QString setName = TBatchUpload::ParameterSetFileName(scanned.PcPath).trimmed();
        ownName = setName.isEmpty() ? QFileInfo(scanned.PcPath).completeBaseName() : setName;
    }
    const QString gaugeName = TGaugeTreeEdit::GaugeName(ownName);
    if (gaugeName != ownName)
        FShortened << QStringLiteral("%1 -> %2").arg(ownName, gaugeName);
    entry.GaugePath << gaugeName;
    return true;
}

void TStructureInsert::CheckNames()
{
    QHash<QString, const TEntry *> taken;
    for (const TEntry &entry : FEntries) {
        const QString name = entry.GaugePath.last();
        // An invalid name gets its own problem and skips the duplicate check.
        if (const QString problem = GaugeElementNameError(name, {}); !problem.isEmpty()) {
            FProblems << QStringLiteral("%1: %2").arg(entry.PcPath, problem);
            continue;
        }
        // The key is the whole gauge path joined with the unit separator and lowercased. "A\b" and
        // "a\B" therefore collide, while {"ab","c"} and {"a","bc"} stay apart.
        const QString key = entry.GaugePath.join(QChar(0x1F)).toLower();
        // taken points into FEntries, which is not changed during this loop.
        if (const TEntry *first = taken.value(key)) {
            FProblems << Tr("\"%1\" and \"%2\" would both be named \"%3\" on the gauge.").arg(first->PcPath, entry.PcPath, name);
            continue;
        }
        taken.insert(key, &entry);
    }
}

void TStructureInsert::CheckAgainstGauge()
{
    for (TEntry &entry : FEntries) {
        TGaugeTreeNode *node = FTarget;
        const qsizetype last = entry.GaugePath.size() - 1;
        // The loop walks the entry's path down from the target, reading unread directories on
        // demand. It stops at the first missing name.
        for (qsizetype i = 0; node && i <= last; ++i) {
            if (node->Data.ElementType == etDirectory && !node->Data.ChildrenRead && !FExplorer.ReadChildren(node, false)) {
                FProblems << Tr("The gauge's directory %1 could not be read.").arg(node->PathWithoutRoot());
                // A failed read ends the whole check, so later entries go unchecked.
                return;
            }
            TGaugeTreeNode *child = ChildNamed(*node, entry.GaugePath[i]);
            if (!child)
                break;  // everything below is new
            const bool isDirectory = child->Data.ElementType == etDirectory;
            // A file where any element already exists, or a non-directory on the way, is a
            // problem. A directory entry that already exists is only marked Exists.
            if (i == last && entry.Kind != ikDirectory) {
                FProblems << Tr("File already exists! %1").arg(child->PathWithoutRoot());
            } else if (!isDirectory) {
                FProblems << Tr("%1 on the gauge is %2, not a directory (for %3).")
                                 .arg(child->PathWithoutRoot(), KindWord(child->Data.ElementType), entry.PcPath);
            } else if (i == last) {
                entry.Exists = true;
            }
            node = isDirectory ? child : nullptr;
        }
    }
}

void TStructureInsert::Order()
{
    // Directories come first and shallower ones first, so parents precede children. Among files
    // the depth decides first, then parameter sets come before batches. The stable sort keeps scan
    // order within equal ranks.
    auto rank = [](const TEntry &e) {
        const int group = e.Kind == ikDirectory ? 0 : 1;
        return std::tuple(group, e.GaugePath.size(), e.Kind == ikBatch ? 1 : 0);
    };
    std::stable_sort(FEntries.begin(), FEntries.end(), [&](const TEntry &a, const TEntry &b) { return rank(a) < rank(b); });
}

// Returns null when a step is missing or is not a directory. A failed read is not reported; the
// child is then simply not found. An empty path yields the target itself.
TGaugeTreeNode *TStructureInsert::Find(const QStringList &path, bool read)
{
    TGaugeTreeNode *node = FTarget;
    for (const QString &name : path) {
        if (read && node->Data.ElementType == etDirectory && !node->Data.ChildrenRead)
            FExplorer.ReadChildren(node, false);
        node = ChildNamed(*node, name);
        if (!node || node->Data.ElementType != etDirectory)
            return nullptr;
    }
    return node;
}

bool TStructureInsert::Insert()
{
    FErrorText.clear();
    FCreated.clear();
    // The tree may have been read again since the scan (the periodic check).
    FTarget = FExplorer.FindNode(FTargetFullPath);
    // FErrorText stays empty for these refusals.
    if (!FProblems.isEmpty() || FEntries.empty() || !FTarget)
        return false;
    TBusySection busy(FExplorer, true);
    bool inserted = true;
    // The lambda stops at the first failed entry, and the elements written before it stay on the
    // gauge. inserted separates an entry failure from a PC-mode failure, so the PC-mode text is
    // only set when every entry went in.
    const bool inPcMode = FExplorer.Steps().InPCMode([&] {
        for (const TEntry &entry : FEntries) {
            if (FExplorer.Cancelled()) {
                FErrorText = Tr("Cancelled.");
                return inserted = false;
            }
            if (!InsertEntry(entry))
                return inserted = false;
        }
        return true;
    });
    if (inserted && !inPcMode)
        FErrorText = Tr("The gauge could not be put into PC mode or did not leave it.");
    return inserted && inPcMode;
}

bool TStructureInsert::InsertEntry(const TEntry &entry)
{
    const QStringList parentPath = entry.GaugePath.mid(0, entry.GaugePath.size() - 1);
    const QString name = entry.GaugePath.last();
    // Target "Data" with entry {"Run","B1"} gives "Data\Run\B1"; at the top level it gives just
    // "Run\B1".
    const QStringList shown = (FTargetPath.isEmpty() ? QStringList() : QStringList{FTargetPath}) + entry.GaugePath;
    const QString gaugePath = shown.join(u'\\');
    // This relies on Order having handled the directory entries before any file below them.
    TGaugeTreeNode *parent = parentPath.isEmpty() ? FTarget : Find(parentPath, true);
    if (!parent) {
        FErrorText = Tr("The directory for %1 is missing on the gauge.").arg(gaugePath);
        return false;
    }
    if (parent->Data.ElementType == etDirectory && !parent->Data.ChildrenRead)
        FExplorer.ReadChildren(parent, false);
    if (entry.Kind == ikDirectory) {
        // An existing directory, including one marked Exists, is accepted without being recorded
        // in FCreated.
        if (TGaugeTreeNode *existing = ChildNamed(*parent, name); existing && existing->Data.ElementType == etDirectory)
            return true;
        TGaugeTreeEdit edit(FExplorer);
        if (!edit.MakeDirectory(parent, name)) {
            FErrorText = Tr("Failed to create the database item: ") + Tr(" Directory") + QStringLiteral(" (%1)").arg(gaugePath);
            return false;
        }
        FCreated << gaugePath;
        return true;
    }
    FExplorer.Log().SetCurrentFile(name);
    TBatchUpload upload(FExplorer);
    upload.RestoreReadings = WriteReadings;
    const bool written = entry.Kind == ikBatch ? upload.WriteBatch(*entry.Batch, parent, name)
                                               : upload.WriteParameterSet(entry.PcPath, parent, name);
    // The parent is read again whether or not the write succeeded, so later entries see the new
    // element.
    FExplorer.ReadChildren(parent, false);
    if (!written) {
        FErrorText = Tr("Failed to create the database item: ") + (entry.Kind == ikBatch ? Tr(" Batch") : Tr(" Parameter"))
            + QStringLiteral(" (%1)").arg(gaugePath);
        return false;
    }
    FCreated << gaugePath;
    return true;
}
