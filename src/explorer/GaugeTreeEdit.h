#pragma once

// Changing the tree on the connected gauge: new directory, rename and the
// delete of a chosen set of elements.
//
//   TGaugeTreeEdit edit(explorer);
//   TGaugeTreeNode *dir = edit.MakeDirectory(parent, name);   // null: edit.ErrorText()
//   TGaugeTreeEdit::TDeletePlan plan = edit.PlanDelete(chosen);
//   if (ask(TGaugeTreeEdit::QuestionText(plan)) && !edit.Delete(plan))
//       report(edit.ErrorText(), edit.Left());
//
// Names are checked before anything is sent (GaugeElementNameError, after
// the cut to 15 characters), so a refused name leaves the gauge untouched.
// The element "DirectMode" (tree index 2) is never renamed or deleted,
// whatever the gauge would allow. Each operation runs in a busy section of
// the explorer and reads the changed directories again afterwards, so node
// pointers held across a call are stale; find nodes again by path.

#include "GaugeTreeNode.h"

#include <QString>
#include <QStringList>

#include <vector>

class TGaugeExplorer;

class TGaugeTreeEdit
{
public:
    static const QString InUseText;        // "The parameter set "%1" is used in batch "%2" ..."
    static const QString UnreadInUseText;  // the same for a batch that could not be read
    // A new directory may sit at most this deep (the top level is 1).
    static constexpr int MaxDirectoryLevel = 5;
    static constexpr int DeleteAttempts = 5;
    static constexpr int DeleteResyncMs = 600;

    explicit TGaugeTreeEdit(TGaugeExplorer &explorer);

    // The name a new or renamed element gets on the gauge: the first 15 characters.
    static QString GaugeName(const QString &name);
    // Why name (after the cut) cannot be the name of a new child of parent,
    // or of renamed beside its siblings; empty when it can.
    static QString NameProblem(const QString &name, const TGaugeTreeNode &parent, const TGaugeTreeNode *renamed = nullptr);

    // A new directory inside parent (a directory or the root), inserted last.
    // The new node after the parent was read again; null on failure.
    TGaugeTreeNode *MakeDirectory(TGaugeTreeNode *parent, const QString &name);
    // Renames a directory, batch or parameter set and reads the name back.
    bool Rename(TGaugeTreeNode *node, const QString &name);

    // One element to delete, by value: the tree is read again while deleting.
    struct TDeleteItem
    {
        QString Path;       // as TGaugeTreeNode::PathWithoutRoot
        QString Name;
        quint8 Type = 0;
        int TreeIndex = 0;
        int Handle = 0;
    };
    // What a delete removes, in the order it goes: batches, parameter sets,
    // then directories from the deepest up.
    struct TDeletePlan
    {
        std::vector<TDeleteItem> Batches, ParameterSets, Directories;
        QStringList Kinds;   // "Directory", "Batch", "Parameter" as collected
        QStringList Skipped; // chosen elements that are never deleted (DirectMode)
        bool Compact = false;
        bool IsEmpty() const { return Batches.empty() && ParameterSets.empty() && Directories.empty(); }
        std::vector<TDeleteItem> InOrder() const;
    };
    // The plan for the chosen nodes: directories with everything below them
    // (their unread directories are read first), batches and parameter sets;
    // on compact gauges only batch entries that hold a batch.
    TDeletePlan PlanDelete(const std::vector<TGaugeTreeNode *> &chosen);
    // The checked nodes of the tree (the delete action's set).
    std::vector<TGaugeTreeNode *> CheckedNodes() const;
    // "Delete: ( Batch/Directory )" + CR LF CR LF + "Are you sure ?"
    static QString QuestionText(const TDeletePlan &plan);
    // Deletes in PC mode. A parameter set used by a batch that stays (or by a
    // batch that cannot be read) is kept with a message; a failed delete stops
    // the rest. True only when everything planned is gone; Left() then names
    // what is still on the gauge.
    bool Delete(const TDeletePlan &plan);

    const QString &ErrorText() const { return FErrorText; }
    // Paths of planned elements still on the gauge after Delete.
    const QStringList &Left() const { return FLeft; }

private:
    bool Refuse(const QString &message);
    void CollectInto(TDeletePlan &plan, TGaugeTreeNode *node, bool compact, std::vector<TGaugeTreeNode *> &seen);
    bool DeleteElement(const TDeleteItem &item, bool compact);
    bool DeleteCompactEntry(const TDeleteItem &item);
    bool DirectoryEmpty(const TDeleteItem &item, bool &empty);
    // Which set each remaining batch uses: handle -> batch name; batches that
    // could not be read are listed in unread.
    bool ReadSetUsers(const std::vector<TDeleteItem> &deletedBatches, std::vector<std::pair<int, QString>> &users,
                      QStringList &unread);
    bool RunDelete(const TDeletePlan &plan);
    QString FailureText(const QString &what, const TDeleteItem &item) const;
    void NoteLeft(const std::vector<TDeleteItem> &items, size_t from);

    TGaugeExplorer &FExplorer;
    QString FErrorText;
    QStringList FLeft;
};
