/*
 * Wires the main window's five tree actions to handlers and installs dialog-based defaults for the
 * ask hooks, which callers may replace. Each handler checks Ready and asks through a hook, where
 * an empty or false answer means cancel. The edit itself goes to TGaugeTreeEdit, TStructureInsert
 * or TBatchUpload, results are reported through the shell's dialog, and the explorer is asked to
 * refresh the affected directory. The explorer is fetched through the pane hook on every use
 * because it can be absent.
 */
#include "explorer/ui/GaugeTreeActions.h"

#include "base/UserDialog.h"
#include "base/ui/ShellWindow.h"
#include "explorer/BatchUpload.h"
#include "explorer/GaugeExplorer.h"
#include "comm/steps/GaugeFileSteps.h"
#include "explorer/GaugeTreeEdit.h"
#include "explorer/StructureInsert.h"
#include "setup/ZQColorSchemeStore.h"
#include "setup/ui/AScanRenderer.h"
#include "setup/ui/FormParameterSelect.h"

#include <QAction>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPixmap>

namespace {

// Same order as the states array in Apply; the two are matched by index.
const char *const TreeActionNames[] = {"ActionNewDir", "ActionRename", "ActionDelete", "ActionInsertStructure"};

} // namespace

TGaugeTreeActions::TGaugeTreeActions(TShellWindow &main, TPaneHooks pane, QObject *parent)
    : QObject(parent), FMain(main), FPane(std::move(pane))
{
    connect(main.Action(QStringLiteral("ActionNewDir")), &QAction::triggered, this, [this] { NewDirectory(); });
    connect(main.Action(QStringLiteral("ActionRename")), &QAction::triggered, this, [this] { RenameSelected(); });
    connect(main.Action(QStringLiteral("ActionDelete")), &QAction::triggered, this, [this] { DeleteChecked(); });
    connect(main.Action(QStringLiteral("ActionInsertStructure")), &QAction::triggered, this, [this] { InsertStructure(); });
    connect(main.Action(QStringLiteral("ActionZQParameter")), &QAction::triggered, this, [this] { NewParameterSet(); });
    // The default opens the parameter-set chooser on the current folder, with previews drawn by
    // TAScanRenderer in the scheme loaded from the app-data folder; any result but psOK gives an
    // empty path.
    AskParameterSetFile = [this] {
        TFormParameterSelect select(FMain.Dialog(), &FMain);
        const TZQColorSchemeStore schemes(FMain.Info().AppDataDir());
        select.DrawPreview = [&schemes](const TZQDiagramData &set, QSize size) {
            return QPixmap::fromImage(TAScanRenderer::Render(set, schemes.Scheme(), size));
        };
        select.ShowFolder(FMain.CurrentFolder());
        return select.exec() == TFormParameterSelect::psOK ? select.SelectedPath() : QString();
    };
    AskName = [this](const QString &caption, const QString &current) {
        // The answer is trimmed, so a blank entry comes back empty and counts as cancel; the
        // 15-character limit is only stated in the prompt here.
        return QInputDialog::getText(&FMain, caption, tr("Name (at most 15 characters):"), QLineEdit::Normal, current).trimmed();
    };
    AskStructure = [this](QString &folder, bool &includeStart) {
        folder = QFileDialog::getExistingDirectory(&FMain, tr("Add data structure"), FMain.CurrentFolder());
        if (folder.isEmpty())
            return false;
        // Yes sets includeStart and No clears it; Cancel, like an empty folder choice, returns
        // false.
        const auto answer = QMessageBox::question(&FMain, tr("Add data structure"), tr("Incl. start directory"),
                                                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        includeStart = answer == QMessageBox::Yes;
        return answer != QMessageBox::Cancel;
    };
    ConfirmWarnings = [this](const QStringList &warnings) {
        // Warnings are separated by blank lines, and only Ok lets the insert go on.
        return QMessageBox::warning(&FMain, tr("Add data structure"), warnings.join(QStringLiteral("\n\n")),
                                    QMessageBox::Ok | QMessageBox::Cancel)
            == QMessageBox::Ok;
    };
}

TGaugeExplorer *TGaugeTreeActions::Explorer() const
{
    return FPane.Explorer ? FPane.Explorer() : nullptr;
}

bool TGaugeTreeActions::Ready() const
{
    // Every handler starts here, so the Explorer() calls that follow in it find an explorer and a
    // root, at least at the start.
    return Explorer() && Explorer()->Root() && !Explorer()->Busy() && Explorer()->FirmwareAccepted();
}

void TGaugeTreeActions::Apply(bool ready, const TGaugeActions &actions)
{
    const TActionState *states[] = {&actions.NewDir, &actions.Rename, &actions.Delete, &actions.InsertStructure};
    for (size_t i = 0; i < std::size(TreeActionNames); ++i) {
        QAction *action = FMain.Action(QString::fromLatin1(TreeActionNames[i]));
        // When not ready, all four stay visible but disabled. When ready, each is hidden unless
        // Visible and enabled only when Visible and Available, so Visible without Available shows
        // a greyed action.
        action->setVisible(!ready || states[i]->Visible);
        action->setEnabled(ready && states[i]->Visible && states[i]->Available);
    }
    // Shown by the edition; only enabled here.
    FMain.Action(QStringLiteral("ActionZQParameter"))->setEnabled(ready && actions.ZQParameter.Visible && actions.ZQParameter.Available);
}

TGaugeTreeNode *TGaugeTreeActions::DirectoryOfSelection() const
{
    TGaugeTreeNode *node = Explorer()->SelectedNode() ? Explorer()->SelectedNode() : Explorer()->Root();
    // With nothing selected the root is used; a node that is neither gauge nor directory is
    // replaced by its parent.
    if (node->Data.ElementType != etGauge && node->Data.ElementType != etDirectory)
        node = node->Parent();
    return node;
}

bool TGaugeTreeActions::NewDirectory()
{
    if (!Ready())
        return false;
    TGaugeTreeNode *parent = DirectoryOfSelection();
    const QString name = AskName ? AskName(tr("New directory"), QString()) : QString();
    if (name.isEmpty())
        return false;
    TGaugeTreeEdit edit(*Explorer());
    TGaugeTreeNode *made = edit.MakeDirectory(parent, name);
    if (!made)
        return false;
    Explorer()->RequestRefresh(made->Parent(), made->Path());
    return true;
}

bool TGaugeTreeActions::RenameSelected()
{
    if (!Ready() || !Explorer()->SelectedNode())
        return false;
    TGaugeTreeNode *node = Explorer()->SelectedNode();
    const QString name = AskName ? AskName(tr("Rename"), node->Data.Name) : QString();
    // Keeping the same name is treated as cancel, so nothing is renamed.
    if (name.isEmpty() || name == node->Data.Name)
        return false;
    TGaugeTreeNode *parent = node->Parent();
    // Parent and its path are read before Rename, and the refresh path is built from them plus
    // GaugeName(name), not from the renamed node.
    const QString parentPath = parent->Path();
    TGaugeTreeEdit edit(*Explorer());
    if (!edit.Rename(node, name))
        return false;
    Explorer()->RequestRefresh(parent, parentPath + u'\\' + TGaugeTreeEdit::GaugeName(name));
    return true;
}

bool TGaugeTreeActions::DeleteChecked()
{
    if (!Ready())
        return false;
    TGaugeTreeEdit edit(*Explorer());
    std::vector<TGaugeTreeNode *> chosen = edit.CheckedNodes();
    // Checked nodes win; with none checked, the selected node is taken unless it is the root.
    if (chosen.empty() && Explorer()->SelectedNode() && Explorer()->SelectedNode() != Explorer()->Root())
        chosen.push_back(Explorer()->SelectedNode());
    const TGaugeTreeEdit::TDeletePlan plan = edit.PlanDelete(chosen);
    IUserDialog &dialog = FMain.Dialog();
    if (plan.IsEmpty()) {
        if (!edit.ErrorText().isEmpty())
            dialog.ShowMessage(edit.ErrorText());
        dialog.Beep();
        return false;
    }
    dialog.Beep();
    if (dialog.AskQuestion(TGaugeTreeEdit::QuestionText(plan)) != IUserDialog::TAnswer::Yes)
        return false;
    const bool deleted = edit.Delete(plan);
    // The whole tree is refreshed after any delete attempt, even when Delete reported failure.
    Explorer()->RequestRefresh(Explorer()->Root(), Explorer()->Root()->Path());
    return deleted;
}

bool TGaugeTreeActions::InsertStructure()
{
    if (!Ready())
        return false;
    QString folder;
    bool includeStart = true;
    if (!AskStructure || !AskStructure(folder, includeStart))
        return false;
    IUserDialog &dialog = FMain.Dialog();
    TStructureInsert insert(*Explorer());
    // The scan is checked against the destination directory; on failure its problems are shown one
    // per line and nothing is inserted.
    if (!insert.Scan(folder, includeStart, DirectoryOfSelection())) {
        dialog.Beep();
        dialog.ShowMessage(insert.Problems().join(u'\n'));
        return false;
    }
    // Without a ConfirmWarnings hook the warnings are passed over and the insert goes ahead.
    if (!insert.Warnings().isEmpty() && ConfirmWarnings && !ConfirmWarnings(insert.Warnings()))
        return false;
    FPane.ShowTransfer(true);
    const bool inserted = insert.Insert();
    FPane.ShowTransfer(false);
    if (!inserted) {
        dialog.Beep();
        dialog.ShowMessage(insert.ErrorText());
    }
    dialog.ShowStatus(inserted ? tr("Completed") : insert.ErrorText());
    // The explorer and root are checked again instead of relying on the Ready() check made before
    // the dialogs and the write.
    if (Explorer() && Explorer()->Root()) {
        TGaugeTreeNode *target = DirectoryOfSelection();
        Explorer()->RequestRefresh(target, target->Path());
    }
    return inserted;
}

bool TGaugeTreeActions::NewParameterSet()
{
    if (!Ready())
        return false;
    TGaugeTreeNode *parent = DirectoryOfSelection();
    const QString file = AskParameterSetFile ? AskParameterSetFile() : QString();
    if (file.isEmpty())
        return false;
    IUserDialog &dialog = FMain.Dialog();
    // The set's name comes from the file through TBatchUpload and is checked against the target
    // directory before anything is written.
    const QString name = TBatchUpload::DefaultName(TBatchUpload::ParameterSetFileName(file), file);
    if (const QString problem = TGaugeTreeEdit::NameProblem(name, *parent); !problem.isEmpty()) {
        dialog.Beep();
        dialog.ShowMessage(problem);
        return false;
    }
    FPane.ShowTransfer(true);
    Explorer()->Log().SetCurrentFile(name);
    TBatchUpload upload(*Explorer());
    // The write runs inside InPCMode; a false result with no upload error text is put down to the
    // PC-mode switch.
    const bool written = Explorer()->Steps().InPCMode([&] { return upload.WriteParameterSet(file, parent, name); });
    FPane.ShowTransfer(false);
    if (!written && upload.ErrorText().isEmpty())
        dialog.ShowMessage(tr("The gauge could not be put into PC mode or back out of it."));
    if (Explorer() && Explorer()->Root())
        Explorer()->RequestRefresh(parent, parent->Path() + u'\\' + name);
    return written;
}
