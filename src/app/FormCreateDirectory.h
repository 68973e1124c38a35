#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

// Asks for the name of a new folder inside a parent folder and creates it.
// "OK" is enabled (and green) only while the name is usable and nothing of
// that name exists yet; why a name is refused, or why creating failed, is
// shown below the name.
class TFormCreateDirectory : public QDialog
{
    Q_OBJECT

public:
    explicit TFormCreateDirectory(const QString &parentFolder, QWidget *parent = nullptr);

    QLineEdit *Edit() const { return FEdit; }
    QPushButton *OkButton() const { return btnOK; }
    // The refusal or failure text; hidden while there is none.
    QLabel *ProblemLabel() const { return FProblem; }
    // The folder that was created, empty until then.
    QString CreatedPath() const { return FCreated; }

    void accept() override;

signals:
    void DirectoryCreated(const QString &path);

private:
    void UpdateOk();
    void ShowProblem(const QString &text);

    QString FParent;
    QString FCreated;
    QLineEdit *FEdit = nullptr;
    QLabel *FProblem = nullptr;
    QPushButton *btnOK = nullptr;
};
