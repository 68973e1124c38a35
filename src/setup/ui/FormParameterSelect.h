#pragma once

#include "store/ultrasonic/ParameterSetList.h"

#include <QDialog>

#include <functional>

class IUserDialog;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
struct TZQDiagramData;

// "Parameter select": a thin window over TParameterSetList. It lists the
// parameter-set files of a folder, lets the person change a set's name,
// user and information text, delete it, open it in the parameter editor or
// start a new one, and returns the chosen file and the name the new set is
// to get on the gauge.
class TFormParameterSelect : public QDialog
{
    Q_OBJECT
public:
    enum TResult { psOK = 1, psCancel = 2 };

    // Opens the parameter editor with a file, or with a folder (ending in
    // "/") for a new set; the window lists again afterwards.
    using TOpenEditor = std::function<void(const QString &path)>;
    // Draws a set's measurement curve into a picture of the given size.
    using TDrawPreview = std::function<QPixmap(const TZQDiagramData &set, QSize size)>;

    explicit TFormParameterSelect(IUserDialog &dialog, QWidget *parent = nullptr);

    TOpenEditor OpenEditor;
    TDrawPreview DrawPreview;

    // Shows the sets of folder, nothing chosen.
    void ShowFolder(const QString &folder);
    // After OK: the set to write and the name for it on the gauge.
    QString SelectedPath() const { return FList.SelectedPath(); }
    QString ParameterName() const;
    const TParameterSetList &List() const { return FList; }

public slots:
    void done(int result) override;
    void SelectEntry(int index);
    void DeleteEntry();
    void EditEntry();
    void NewEntry();
    void ChooseFolder();

protected:
    void hideEvent(QHideEvent *event) override;

private:
    void FillList();
    void CommitFields();
    void WriteBack();
    void ShowPreview();
    void RunEditor(const QString &path);

    IUserDialog &FDialog;
    TParameterSetList FList;
    bool FInformationEdited = false;

    QLineEdit *FFolder = nullptr;
    QListWidget *FEntries = nullptr;
    QLineEdit *FParameterName = nullptr;
    QLineEdit *FName = nullptr;
    QLineEdit *FUser = nullptr;
    QPlainTextEdit *FInformation = nullptr;
    QLabel *FPreview = nullptr;
    QPushButton *FOK = nullptr;
    QPushButton *FDelete = nullptr;
    QPushButton *FEdit = nullptr;
    QPushButton *FNew = nullptr;
};
