/*
 * Dialog that creates one folder under a fixed parent folder, both checking and creating through
 * TNewFolder. UpdateOk runs on every change of the text: it shows the name problem and enables OK
 * only for a usable name that does not exist yet. accept checks again, creates the folder, records
 * its path and emits DirectoryCreated before closing; a failure keeps the dialog open with the
 * error text below the edit.
 */
#include "app/FormCreateDirectory.h"

#include "base/NewFolder.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const char *const CreamStyle = "TFormCreateDirectory { background: #fff8e1; }";
const char *const OkEnabledStyle = "QPushButton { background: #3fa34d; color: white; padding: 4px 14px; }";
const char *const OkDisabledStyle = "QPushButton { background: #c8c8c8; color: #6e6e6e; padding: 4px 14px; }";
}

TFormCreateDirectory::TFormCreateDirectory(const QString &parentFolder, QWidget *parent)
    : QDialog(parent)
    , FParent(parentFolder)
{
    setObjectName(QStringLiteral("FormCreateDirectory"));
    setWindowTitle(tr("Create directory"));
    setStyleSheet(QString::fromLatin1(CreamStyle));
    // Needed so the cream stylesheet background is actually painted on the dialog.
    setAttribute(Qt::WA_StyledBackground);

    FEdit = new QLineEdit(this);
    FEdit->setMinimumWidth(260);
    btnOK = new QPushButton(tr("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnOK->setAutoDefault(true);

    FProblem = new QLabel(this);
    FProblem->setObjectName(QStringLiteral("LabelProblem"));
    FProblem->setStyleSheet(QStringLiteral("color: #b00020;"));
    FProblem->setWordWrap(true);
    FProblem->hide();

    auto *row = new QHBoxLayout;
    row->addWidget(FEdit, 1);
    row->addWidget(btnOK);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(FProblem);

    connect(FEdit, &QLineEdit::textChanged, this, &TFormCreateDirectory::UpdateOk);
    connect(btnOK, &QPushButton::clicked, this, &TFormCreateDirectory::accept);
    // Run once so the button state and the problem label match the starting text before any
    // typing.
    UpdateOk();
}

void TFormCreateDirectory::UpdateOk()
{
    const TNewFolder folder(FParent, FEdit->text());
    ShowProblem(folder.NameProblem());
    // Existence is checked apart from NameProblem, so a taken name disables OK even when no
    // problem text is shown for it.
    const bool ok = folder.IsNameUsable() && !folder.Exists();
    btnOK->setEnabled(ok);
    btnOK->setStyleSheet(QString::fromLatin1(ok ? OkEnabledStyle : OkDisabledStyle));
}

void TFormCreateDirectory::ShowProblem(const QString &text)
{
    FProblem->setText(text);
    FProblem->setVisible(!text.isEmpty());
}

void TFormCreateDirectory::accept()
{
    // Enter reaches here through the default button even when it is disabled.
    UpdateOk();
    if (!btnOK->isEnabled())
        return;
    // Built again from the current text; if creation fails, CreatedPath stays empty and the dialog
    // stays open showing the error.
    const TNewFolder folder(FParent, FEdit->text());
    QString error;
    if (!folder.Create(error)) {
        ShowProblem(error);
        return;
    }
    // Stored before the signal, so a handler connected to DirectoryCreated can already read
    // CreatedPath.
    FCreated = folder.Path();
    emit DirectoryCreated(FCreated);
    QDialog::accept();
}
