#pragma once

#include "setup/MaterialSync.h"
#include "store/ultrasonic/MaterialDatabase.h"

#include <QDialog>

#include <functional>

class IUserDialog;
class QPushButton;
class TZQEditorModel;
class QTableWidget;

// "Material database": a thin window over TMaterialDatabase. It lists the
// materials by speed, adds, edits and removes them (each change is saved
// by the database at once), and lets the parameter editor pick a layer's
// material: the modal result is then 100 + the grid row of the entry
// (row 1 is the first entry), and PickedEntry() holds it.
class TFormMaterialDB : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kPickedBase = 100;

    TFormMaterialDB(TMaterialDatabase &database, IUserDialog &dialog, QWidget *parent = nullptr);

    // "Synchronise user values" runs this and shows the list again; the
    // button is shown only once a synchronisation is offered (the editor
    // hands it in when the sensor's gauge is there).
    void SetSynchronisation(std::function<void()> synchronise);
    // The synchronisation with the gauge behind steps; it runs inside the
    // editor's busy section (when given), so the status poll waits.
    void OfferGaugeSync(TGaugeFileSteps &steps, TZQEditorModel *editor);
    // Asks Yes, No or All for each PC entry the gauge lacks; a message box.
    TMaterialSync::TAsk AskChoice;

    // Empty name when nothing was picked.
    TMaterialEntry PickedEntry() const { return FPicked; }
    // The entry shown in grid row (1 = first entry); -1 for empty rows.
    int EntryOfRow(int row) const;

public slots:
    void Refresh();
    void SelectRow(int row);
    void Pick();
    void AddEntry();
    void EditEntry();
    void RemoveEntry();
    void Synchronise();

private:
    void UpdateButtons();
    int SelectedEntry() const;
    bool AskEntry(const QString &title, QString &name, int &speed);
    void Report(TMaterialDatabase::TResult result);

    TMaterialDatabase &FDatabase;
    IUserDialog &FDialog;
    std::function<void()> FSynchronise;
    TMaterialEntry FPicked;

    QTableWidget *FGrid = nullptr;
    QPushButton *FSelect = nullptr;
    QPushButton *FEdit = nullptr;
    QPushButton *FRemove = nullptr;
    QPushButton *FSync = nullptr;
};
