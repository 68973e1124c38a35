#pragma once

#include <QDialog>

class IUserDialog;
class QLabel;
class QPushButton;
class QTreeWidget;
class QTimer;
class TDirectImport;

// The "Direct Import" window: the live readings of a running import in a
// list and a large display, the sync lamp, Delete, Delete All, and OK,
// which saves the readings as a batch file. The import (already started)
// owns the rules; the window shows its list and forwards the buttons.
class TFormDirect : public QDialog
{
    Q_OBJECT
public:
    // folder: where the save dialog starts; extension: the batch-file
    // extension without dot.
    TFormDirect(TDirectImport &import, IUserDialog &dialog, const QString &folder, const QString &extension,
                QWidget *parent = nullptr);
    ~TFormDirect() override;

    // The file saved by OK (empty until then).
    const QString &SavedFile() const { return FSavedFile; }

    void btnOkClick();
    void btnCancelClick();
    void btnDeleteClick();
    void btnDelAllClick();

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    void Build();
    void ReadingAdded();
    void ShowList(int selected);
    void ShowSync();
    void CheckLink();

    TDirectImport &FImport;
    IUserDialog &FDialog;
    QString FFolder;
    QString FExtension;
    QString FSavedFile;
    QLabel *FDisplay = nullptr;
    QLabel *FSyncLed = nullptr;
    QLabel *FNote = nullptr;
    QTreeWidget *FList = nullptr;
    QTimer *FLinkWatch = nullptr;
    bool FLinkLostShown = false;
    bool FClosing = false;
};
