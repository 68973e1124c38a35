/*
 * Creates directories, renames elements and deletes checked elements of the gauge tree, all
 * through the explorer's gauge, file steps and dialog. Names are cut to GaugeNameMax and checked
 * against their siblings before anything is sent. Deletion has two steps: PlanDelete turns the
 * chosen nodes into a TDeletePlan, reading the whole tree first when a chosen directory was never
 * read, and Delete then runs that plan in PC mode inside a busy section. The order is batches,
 * then parameter sets no remaining batch uses, then directories from the deepest up. Whatever
 * stays behind is collected in FErrorText and FLeft and shown to the person, and the tree is read
 * again afterwards.
 */
#include "GaugeTreeEdit.h"

#include "BatchUpload.h"
#include "BusySection.h"
#include "ExplorerModel.h"
#include "GaugeClassification.h"
#include "GaugeExplorer.h"
#include "TreeElementInsert.h"

#include "base/UserDialog.h"
#include "setup/GaugeElementName.h"

#include <QCoreApplication>

#include <algorithm>

namespace {

// Translates in the "GaugeTreeEdit" context.
QString Tr(const char *text)
{
    return QCoreApplication::translate("GaugeTreeEdit", text);
}

// True when any planned item has this tree index; used to pass over batches that are being deleted
// anyway.
bool Contains(const std::vector<TGaugeTreeEdit::TDeleteItem> &items, int treeIndex)
{
    return std::any_of(items.begin(), items.end(), [&](const auto &item) { return item.TreeIndex == treeIndex; });
}

} // namespace

// %1 is the parameter set's name, %2 the batch's; RunDelete fills both in.
const QString TGaugeTreeEdit::InUseText =
    QStringLiteral("The parameter set \"%1\" is used in batch \"%2\" and therefore cannot be deleted.");
const QString TGaugeTreeEdit::UnreadInUseText =
    QStringLiteral("The parameter set \"%1\" may be used in batch \"%2\", which could not be read, and therefore cannot be deleted.");

TGaugeTreeEdit::TGaugeTreeEdit(TGaugeExplorer &explorer) : FExplorer(explorer) {}

// Keeps the first GaugeNameMax characters; shorter names pass unchanged. Checking and sending both
// use it, so the check sees the name as the gauge will store it.
QString TGaugeTreeEdit::GaugeName(const QString &name)
{
    return name.left(GaugeNameMax);
}

// Leaves the renamed node out of the sibling list, so keeping a name is not reported as a
// duplicate. An empty result means the name is acceptable.
QString TGaugeTreeEdit::NameProblem(const QString &name, const TGaugeTreeNode &parent, const TGaugeTreeNode *renamed)
{
    QStringList siblings;
    for (const auto &child : parent.Children())
        if (child.get() != renamed)
            siblings << child->Data.Name;
    return GaugeElementNameError(GaugeName(name), siblings);
}

// Stores the message, beeps and shows it. Returns false so bool methods can end with "return
// Refuse(...)".
bool TGaugeTreeEdit::Refuse(const QString &message)
{
    FErrorText = message;
    FExplorer.Dialog().Beep();
    FExplorer.Dialog().ShowMessage(message);
    return false;
}

// ---- new directory and rename

TGaugeTreeNode *TGaugeTreeEdit::MakeDirectory(TGaugeTreeNode *parent, const QString &name)
{
    // Each public operation starts with an empty error text, so a message from an earlier call is
    // never reported again.
    FErrorText.clear();
    if (!parent || (parent->Data.ElementType != etGauge && parent->Data.ElementType != etDirectory)) {
        Refuse(Tr("A new directory needs a directory of the gauge (or its top level)."));
        return nullptr;
    }
    const TGaugeActions actions = ActionsFor(parent, FExplorer.UltrasonicEdition());
    if (!actions.NewDir.Visible) {
        Refuse(Tr("This gauge has no directories."));
        return nullptr;
    }
    // The new directory sits one level below its parent; a parent already at MaxDirectoryLevel is
    // refused.
    if (parent->Level() + 1 > MaxDirectoryLevel) {
        Refuse(Tr("The gauge takes no directory deeper than %1 levels.").arg(MaxDirectoryLevel));
        return nullptr;
    }
    if (const QString problem = NameProblem(name, *parent); !problem.isEmpty()) {
        Refuse(problem);
        return nullptr;
    }
    // The busy section runs without a wait bar and stays active until return, which includes the
    // refusals below it.
    TBusySection busy(FExplorer, false);
    TBatchUpload memory(FExplorer);
    if (memory.MemoryFull()) {
        Refuse(TBatchUpload::FullMemoryText);
        return nullptr;
    }
    // Inserted as a child of the parent, referenced by the parent's tree index. It carries no
    // handle because a directory has no data file.
    TTreeElementInsert::TPending pending;
    pending.AsChild = true;
    pending.ElementType = etDirectory;
    pending.Level = quint8(parent->Level() + 1);
    pending.Reference = quint16(parent->Data.TreeIndex);
    pending.Following = 0;
    pending.Handle = TTreeElementInsert::NoHandle;
    pending.Name = GaugeName(name);
    TTreeElementInsert insert(FExplorer.Steps());
    const bool inserted = insert.Insert(pending);
    // The parent is read again even after a failed insert, so the tree shows what the gauge really
    // holds.
    FExplorer.ReadChildren(parent, false);
    if (!inserted) {
        Refuse(Tr("Failed to create the database item: ") + Tr(" Directory"));
        return nullptr;
    }
    // The new node is found by the index the insert reported. If that index is not among the
    // re-read children, the result is a refusal.
    for (const auto &child : parent->Children())
        if (child->Data.TreeIndex == insert.NewIndex())
            return child.get();
    Refuse(Tr("The new directory %1 could not be read back from the gauge.").arg(pending.Name));
    return nullptr;
}

bool TGaugeTreeEdit::Rename(TGaugeTreeNode *node, const QString &name)
{
    FErrorText.clear();
    if (!node || !node->Parent())
        return Refuse(Tr("Only directories, batches and parameter sets can be renamed."));
    if (IsDirectMode(*node))
        return Refuse(Tr("The element \"DirectMode\" cannot be renamed."));
    const TGaugeActions actions = ActionsFor(node, FExplorer.UltrasonicEdition());
    if (!actions.Rename.Visible || !actions.Rename.Available)
        return Refuse(Tr("Only directories, batches and parameter sets of a gauge with directories can be renamed."));
    TGaugeTreeNode *parent = node->Parent();
    if (const QString problem = NameProblem(name, *parent, node); !problem.isEmpty())
        return Refuse(problem);
    const QString newName = GaugeName(name);
    // Compared after truncation. If a long name's first GaugeNameMax characters equal the current
    // name, the gauge is never contacted and the result is true.
    if (newName == node->Data.Name)
        return true;
    TBusySection busy(FExplorer, false);
    TGauge2 &gauge = FExplorer.Gauge();
    const quint16 index = quint16(node->Data.TreeIndex);
    const QString oldName = node->Data.Name;
    // Renaming twice to the same name changes nothing, so a lost answer may be repeated.
    const bool sent = FExplorer.Reliably([&] { return gauge.FileTreeRename.Execute(index, newName); });
    // Success is judged by reading the entry back, not by the rename's answer. A rename whose
    // answer was lost but that took effect still counts.
    TGauge2FileTreeGet &entry = gauge.FileTreeGet;
    const bool readBack = FExplorer.Reliably([&] { return entry.Execute(QStringLiteral("A"), index) && entry.Reply.Count() > 15; });
    const bool renamed = readBack && entry.Name == newName;
    FExplorer.ReadChildren(parent, false);
    // Tells apart a rename the gauge answered but did not apply from one it never answered.
    if (!renamed)
        return Refuse(sent ? Tr("The gauge did not rename \"%1\".").arg(oldName)
                           : Tr("\"%1\" could not be renamed: the gauge did not answer.").arg(oldName));
    return true;
}

// ---- delete

std::vector<TGaugeTreeEdit::TDeleteItem> TGaugeTreeEdit::TDeletePlan::InOrder() const
{
    // Batches, then parameter sets, then directories reversed, which is the order RunDelete
    // deletes in. Delete uses it to list everything as left when PC mode cannot be entered.
    std::vector<TDeleteItem> items = Batches;
    items.insert(items.end(), ParameterSets.begin(), ParameterSets.end());
    items.insert(items.end(), Directories.rbegin(), Directories.rend());
    return items;
}

// Only nodes that both show a check box and are checked count. The result is empty when there is
// no root.
std::vector<TGaugeTreeNode *> TGaugeTreeEdit::CheckedNodes() const
{
    std::vector<TGaugeTreeNode *> nodes;
    if (FExplorer.Root())
        for (TGaugeTreeNode *node : FExplorer.Root()->Flatten())
            if (node->Checked && node->HasCheckBox)
                nodes.push_back(node);
    return nodes;
}

// seen keeps a node from being listed twice when a directory and something inside it were both
// chosen. Directories are noted before their children, so a parent always precedes its
// descendants.
void TGaugeTreeEdit::CollectInto(TDeletePlan &plan, TGaugeTreeNode *node, bool compact, std::vector<TGaugeTreeNode *> &seen)
{
    // Kinds gets each kind once, in the order it was first met; QuestionText lists them.
    auto note = [&](TGaugeTreeNode *n, std::vector<TDeleteItem> &list, const QString &kind) {
        if (std::find(seen.begin(), seen.end(), n) != seen.end())
            return;
        seen.push_back(n);
        const TTreeData &d = n->Data;
        list.push_back({n->PathWithoutRoot(), d.Name, d.ElementType, d.TreeIndex, d.Handle});
        if (!plan.Kinds.contains(kind))
            plan.Kinds << kind;
    };
    const quint8 type = node->Data.ElementType;
    // A compact gauge offers only batches, and only those that have a data file. Its directories
    // are not descended into.
    if (compact) {
        if (type == etBatch && node->Overlay != ovNoDataFile)
            note(node, plan.Batches, QStringLiteral("Batch"));
        return;
    }
    if (IsDirectMode(*node)) {
        if (!plan.Skipped.contains(node->PathWithoutRoot()))
            plan.Skipped << node->PathWithoutRoot();
        return;
    }
    if (type == etBatch)
        note(node, plan.Batches, QStringLiteral("Batch"));
    else if (type == etParameterSet)
        note(node, plan.ParameterSets, QStringLiteral("Parameter"));
    else if (type == etDirectory) {
        note(node, plan.Directories, QStringLiteral("Directory"));
        for (const auto &child : node->Children())
            CollectInto(plan, child.get(), compact, seen);
    }
}

// The chosen nodes are kept as paths, because ReadWholeTree builds the nodes anew and the old
// pointers would no longer be valid.
TGaugeTreeEdit::TDeletePlan TGaugeTreeEdit::PlanDelete(const std::vector<TGaugeTreeNode *> &chosen)
{
    FErrorText.clear();
    TDeletePlan plan;
    TGaugeTreeNode *root = FExplorer.Root();
    if (!root)
        return plan;
    plan.Compact = IsCompactGauge(root->Data);
    bool unread = false;
    QStringList paths;
    for (TGaugeTreeNode *node : chosen) {
        paths << node->Path();
        // Any unread directory anywhere below a chosen node triggers the full read.
        for (TGaugeTreeNode *n : node->Flatten())
            unread = unread || (n->Data.ElementType == etDirectory && !n->Data.ChildrenRead);
    }
    // Directories are deleted with everything in them, also what was never
    // shown. Reading builds the nodes anew: the person's checks are put back,
    // a checked directory's new descendants checked too.
    if (unread && !plan.Compact) {
        QStringList checked;
        for (TGaugeTreeNode *n : root->Flatten())
            if (n->Checked)
                checked << n->Path();
        // The checks are put back between BeginChange and EndChange, and this happens even when
        // the read failed.
        const bool read = FExplorer.ReadWholeTree();
        FExplorer.Model().BeginChange();
        for (const QString &path : std::as_const(checked))
            if (TGaugeTreeNode *n = FExplorer.FindNode(path))
                n->SetCheckedDeep(true);
        FExplorer.Model().EndChange();
        if (!read) {
            FErrorText = Tr("The gauge's tree could not be read completely.");
            return plan;
        }
    }
    // The root is never collected, even when it was chosen.
    std::vector<TGaugeTreeNode *> seen;
    for (const QString &path : std::as_const(paths))
        if (TGaugeTreeNode *node = FExplorer.FindNode(path); node && node != root)
            CollectInto(plan, node, plan.Compact, seen);
    return plan;
}

QString TGaugeTreeEdit::QuestionText(const TDeletePlan &plan)
{
    // For example, Kinds {"Batch","Directory"} gives "Delete: ( Batch/Directory )", a blank line,
    // then the question.
    return QStringLiteral("Delete: ( %1 )\r\n\r\n").arg(plan.Kinds.join(u'/')) + Tr("Are you sure ?");
}

// An empty plan returns true without contacting the gauge. The gauge is always resynchronised and
// asked to leave PC mode, whatever the outcome, and the whole tree is then read again.
bool TGaugeTreeEdit::Delete(const TDeletePlan &plan)
{
    FErrorText.clear();
    FLeft.clear();
    if (plan.IsEmpty())
        return true;
    TBusySection busy(FExplorer, true);
    TGaugeFileSteps &steps = FExplorer.Steps();
    FExplorer.Log().Start();
    bool done = false;
    if (steps.EnterPCMode(false)) {
        done = RunDelete(plan);
    } else {
        FErrorText = Tr("The gauge could not be put into PC mode.");
        NoteLeft(plan.InOrder(), 0);
    }
    steps.Resynchronise(500);
    if (!steps.LeavePCMode())
        FExplorer.Dialog().Beep();
    FExplorer.ReadWholeTree();
    IUserDialog &dialog = FExplorer.Dialog();
    if (done) {
        dialog.ShowStatus(Tr("Completed"));
        return true;
    }
    dialog.ShowStatus(Tr("Not everything was deleted."));
    dialog.Beep();
    QString text = FErrorText.isEmpty() ? Tr("Not everything was deleted.") : FErrorText;
    // Each path that is left appears on its own indented line below the error text.
    if (!FLeft.isEmpty())
        text += u'\n' + Tr("Still on the gauge:") + QStringLiteral("\n  ") + FLeft.join(QStringLiteral("\n  "));
    dialog.ShowMessage(text);
    return false;
}

// Adds the paths from index from to the end, skipping any already listed.
void TGaugeTreeEdit::NoteLeft(const std::vector<TDeleteItem> &items, size_t from)
{
    for (size_t i = from; i < items.size(); ++i)
        if (!FLeft.contains(items[i].Path))
            FLeft << items[i].Path;
}

// ": the gauge refused" is appended when the file steps report that the last delete was refused.
QString TGaugeTreeEdit::FailureText(const QString &what, const TDeleteItem &item) const
{
    return Tr("The %1 \"%2\" could not be deleted%3.")
        .arg(what, item.Path, FExplorer.Steps().DeleteRefused() ? Tr(": the gauge refused") : QString());
}

// A failed delete stops the run, and the current item plus all later ones are noted as left. A
// parameter set that is kept, or a directory that is not empty, does not stop the run but makes
// the result false.
bool TGaugeTreeEdit::RunDelete(const TDeletePlan &plan)
{
    IUserDialog &dialog = FExplorer.Dialog();
    // Children are collected after their parents, so reversing deletes the deepest first: a plan
    // of A, A/B deletes A/B, then A.
    const std::vector<TDeleteItem> directories(plan.Directories.rbegin(), plan.Directories.rend());
    for (size_t i = 0; i < plan.Batches.size(); ++i) {
        const TDeleteItem &item = plan.Batches[i];
        dialog.ShowStatus(Tr("Delete batch") + QStringLiteral("...") + item.Path);
        if (!DeleteElement(item, plan.Compact)) {
            if (FErrorText.isEmpty())
                FErrorText = FailureText(Tr("batch"), item);
            NoteLeft(plan.Batches, i);
            NoteLeft(plan.ParameterSets, 0);
            NoteLeft(directories, 0);
            return false;
        }
    }
    bool all = true;
    if (!plan.ParameterSets.empty()) {
        std::vector<std::pair<int, QString>> users;
        QStringList unread;
        // The planned batches are already gone at this point and are excluded. known is false when
        // the whole tree could not be read.
        const bool known = ReadSetUsers(plan.Batches, users, unread);
        for (size_t i = 0; i < plan.ParameterSets.size(); ++i) {
            const TDeleteItem &item = plan.ParameterSets[i];
            const auto user = std::find_if(users.begin(), users.end(), [&](const auto &u) { return u.first == item.Handle; });
            QString kept;
            // Checked in this order: a tree that could not be read, a batch that uses the set's
            // handle, then any batch that could not be read, named by the first one, since it
            // might use the set.
            if (!known)
                kept = Tr("The parameter set \"%1\" is kept: the gauge's batches could not be read.").arg(item.Name);
            else if (user != users.end())
                kept = InUseText.arg(item.Name, user->second);
            else if (!unread.isEmpty())
                kept = UnreadInUseText.arg(item.Name, unread.first());
            if (!kept.isEmpty()) {
                dialog.Beep();
                dialog.ShowMessage(kept);
                FLeft << item.Path;
                all = false;
                continue;
            }
            dialog.ShowStatus(Tr("Delete parameter") + QStringLiteral("...") + item.Path);
            if (!DeleteElement(item, false)) {
                if (FErrorText.isEmpty())
                    FErrorText = FailureText(Tr("parameter set"), item);
                NoteLeft(plan.ParameterSets, i);
                NoteLeft(directories, 0);
                return false;
            }
        }
    }
    for (size_t i = 0; i < directories.size(); ++i) {
        const TDeleteItem &item = directories[i];
        bool empty = false;
        // Only a failed read stops the run here.
        if (!DirectoryEmpty(item, empty)) {
            FErrorText = Tr("The directory \"%1\" could not be read.").arg(item.Path);
            NoteLeft(directories, i);
            return false;
        }
        if (!empty) {
            // Something inside stayed (a parameter set in use): the directory stays too.
            FLeft << item.Path;
            all = false;
            continue;
        }
        dialog.ShowStatus(Tr("Delete directory") + QStringLiteral("...") + item.Path);
        if (!DeleteElement(item, false)) {
            if (FErrorText.isEmpty())
                FErrorText = FailureText(Tr("directory"), item);
            NoteLeft(directories, i);
            return false;
        }
    }
    return all;
}

// Compact entries follow their own path. Otherwise the entry is read again at its tree index and
// checked before the delete is sent.
bool TGaugeTreeEdit::DeleteElement(const TDeleteItem &item, bool compact)
{
    if (compact)
        return DeleteCompactEntry(item);
    // The entry must still be the element planned: tree indices are the
    // gauge's, and the tree may have changed since it was read.
    TGauge2FileTreeGet &entry = FExplorer.Gauge().FileTreeGet;
    const quint16 index = quint16(item.TreeIndex);
    if (!FExplorer.Reliably([&] { return entry.Execute(QStringLiteral("A"), index) && entry.Reply.Count() > 15; }))
        return false;
    // A zero Flags value counts as success, and nothing is sent.
    if (entry.Flags == 0)
        return true;
    // The type must match. The handle is compared only for elements other than directories.
    if (entry.Flags != item.Type || (item.Type != etDirectory && entry.Handle != item.Handle)) {
        FErrorText = Tr("\"%1\" changed on the gauge and was not deleted.").arg(item.Path);
        return false;
    }
    return FExplorer.Steps().DeleteTreeEntry(index, DeleteAttempts, DeleteResyncMs);
}

// A compact gauge's entry stays; deleting empties it. It is empty once the
// access table lists no parameter file for its handle.
bool TGaugeTreeEdit::DeleteCompactEntry(const TDeleteItem &item)
{
    TGaugeFileSteps &steps = FExplorer.Steps();
    TGauge2 &gauge = FExplorer.Gauge();
    TGauge2FileAccessTable &table = gauge.FileAccessTable;
    TGauge2FileTreeDelete &command = gauge.FileTreeDelete;
    TTransferLog &log = FExplorer.Log();
    TZYKComm2Item &connection = gauge.Connection();
    const quint16 handle = quint16(item.Handle);
    // 1: empty, 0: holds a batch, -1: no answer
    auto emptied = [&] {
        if (!table.Execute('G', 3, handle, 0) && table.Reply.Count() != 3)
            return -1;
        return table.AccessHandle == TGauge2FileAccessTable::NoHandle ? 1 : 0;
    };
    log.BeginLine(QStringLiteral("Delete batch entry [%1] >").arg(item.TreeIndex));
    bool done = false;
    // Every attempt after the first resynchronises first. A cancel on the connection, or a failed
    // resync, ends the loop.
    for (int attempt = 0; attempt < DeleteAttempts && !done; ++attempt) {
        if (connection.CancelRequested() || (attempt > 0 && !steps.Resynchronise(DeleteResyncMs)))
            break;
        const int state = emptied();
        if (state < 0)
            continue;
        // An entry that is already empty counts as done without sending a delete.
        if (state == 1) {
            done = true;
            break;
        }
        if (!command.Execute(quint16(item.TreeIndex)) || command.Reply.Count() != 1)
            continue;
        // A refusal ends the attempts. A "Done" answer is only trusted once the table confirms the
        // entry is empty.
        if (command.DeleteResult == TGauge2FileTreeDelete::Refused)
            break;
        if (command.DeleteResult == TGauge2FileTreeDelete::Done)
            done = emptied() == 1;
    }
    log.EndLine(done ? QStringLiteral("OK") : QStringLiteral("Error"));
    return done;
}

// Reads the entry in "D" mode and returns false only when that read fails. empty is taken from a
// non-zero EntryStatus.
bool TGaugeTreeEdit::DirectoryEmpty(const TDeleteItem &item, bool &empty)
{
    TGauge2FileTreeGet &entry = FExplorer.Gauge().FileTreeGet;
    const quint16 index = quint16(item.TreeIndex);
    if (!FExplorer.Reliably([&] { return entry.Execute(QStringLiteral("D"), index) && entry.Reply.Count() > 15; }))
        return false;
    empty = entry.EntryStatus != 0;
    return true;
}

// Lists which batch uses which parameter set handle. Batches that could not be read go to unread.
// A true result with no users means the root's parameter table has no "ZQParSetHdl".
bool TGaugeTreeEdit::ReadSetUsers(const std::vector<TDeleteItem> &deletedBatches, std::vector<std::pair<int, QString>> &users,
                                  QStringList &unread)
{
    const TTreeData &root = FExplorer.Root()->Data;
    const int entry = TGauge2::FindParam(root.ParamList, QStringLiteral("ZQParSetHdl"));
    if (entry < 0)
        return true; // batches of this gauge name no parameter set
    const quint8 id = root.ParamList[size_t(entry)].ID;
    // Every batch counts, also those in directories never opened.
    if (!FExplorer.ReadWholeTree())
        return false;
    TGaugeFileSteps &steps = FExplorer.Steps();
    TGauge2FileParamRead &read = FExplorer.Gauge().FileParamRead;
    for (TGaugeTreeNode *node : FExplorer.Root()->Flatten()) {
        const TTreeData &d = node->Data;
        // Batches without a handle are skipped, as are those in the plan.
        if (d.ElementType != etBatch || d.Handle <= 0 || Contains(deletedBatches, d.TreeIndex))
            continue;
        // The file is opened as type 3, mode 0; the file is closed only after an open succeeded.
        if (!steps.OpenFile(3, quint16(d.Handle), 0)) {
            unread << d.Name;
            continue;
        }
        if (!FExplorer.Reliably([&] { return read.ReadParamValue(id, 0); }))
            unread << d.Name;
        else if (read.ParamValue.Count() >= 2)
            users.emplace_back(read.ParamValue[1] | read.ParamValue[2] << 8, d.Name);
        steps.CloseFile();
    }
    return true;
}
