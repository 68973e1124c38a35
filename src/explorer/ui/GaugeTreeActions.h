#pragma once

#include "explorer/GaugeClassification.h"

#include <QObject>
#include <QString>

#include <functional>

class TGaugeExplorer;
class TGaugeTreeNode;
class TShellWindow;

// The tree-editing actions of the main window on the explorer pane: new
// directory (also the Insert key), rename, delete of the checked elements
// (also the Delete key), inserting a PC folder structure and, in the
// ultrasonic edition, a new parameter set from a file. The rules are
// TGaugeTreeEdit's and TStructureInsert's; this class asks the person and
// forwards. Their availability follows the explorer's action table.
class TGaugeTreeActions : public QObject
{
    Q_OBJECT

public:
    // What the actions use of the explorer pane: its explorer (null while
    // no gauge is connected), and its transfer window shown or hidden
    // around a long write.
    struct TPaneHooks {
        std::function<TGaugeExplorer *()> Explorer;
        std::function<void(bool shown)> ShowTransfer;
    };

    TGaugeTreeActions(TShellWindow &main, TPaneHooks pane, QObject *parent);

    bool NewDirectory();
    bool RenameSelected();
    bool DeleteChecked();
    bool InsertStructure();
    // Ultrasonic edition: a parameter-set file written as a new parameter
    // set into the selected directory.
    bool NewParameterSet();

    // Enables the actions by the action table (nothing while not ready).
    void Apply(bool ready, const TGaugeActions &actions);

    // The name of a new or renamed element; empty: cancelled. Tests replace it.
    std::function<QString(const QString &caption, const QString &current)> AskName;
    // The PC folder to insert and whether the folder itself becomes a
    // directory ("Incl. start directory"); false: cancelled.
    std::function<bool(QString &folder, bool &includeStart)> AskStructure;
    // The .zqp file of a new parameter set; empty: cancelled.
    std::function<QString()> AskParameterSetFile;
    // Shows the scan's warnings; false when the person stops there.
    std::function<bool(const QStringList &warnings)> ConfirmWarnings;

private:
    TGaugeExplorer *Explorer() const;
    bool Ready() const;
    // The directory a new element goes to for the selected node.
    TGaugeTreeNode *DirectoryOfSelection() const;

    TShellWindow &FMain;
    TPaneHooks FPane;
};
