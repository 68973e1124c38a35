/*
 * Answers the core's user dialog with Qt widgets. Messages and questions become modal message
 * boxes over the owner window, titled with the application's display name. File choices become
 * file dialogs. Status texts and progress go to the optional callbacks and are dropped when none
 * is set.
 */
#include "base/ui/WidgetUserDialog.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

TWidgetUserDialog::TWidgetUserDialog(QWidget *owner)
    : FOwner(owner)
{
}

void TWidgetUserDialog::ShowMessage(const QString &text)
{
    QMessageBox::information(FOwner, QApplication::applicationDisplayName(), text);
}

IUserDialog::TAnswer TWidgetUserDialog::AskQuestion(const QString &text, bool withCancel)
{
    QMessageBox::StandardButtons buttons = QMessageBox::Yes | QMessageBox::No;
    if (withCancel)
        buttons |= QMessageBox::Cancel;
    switch (QMessageBox::question(FOwner, QApplication::applicationDisplayName(), text, buttons)) {
    case QMessageBox::Yes:
        return TAnswer::Yes;
    case QMessageBox::No:
        return TAnswer::No;
    default:
        // Any other result lands here. When Cancel was not offered it counts as No, so a caller
        // asking a plain yes/no question never gets Cancel.
        return withCancel ? TAnswer::Cancel : TAnswer::No;
    }
}

void TWidgetUserDialog::ShowStatus(const QString &text)
{
    if (OnStatus)
        OnStatus(text);
}

void TWidgetUserDialog::ShowProgress(qint64 step, qint64 total)
{
    if (OnProgress)
        OnProgress(step, total);
}

void TWidgetUserDialog::Beep()
{
    QApplication::beep();
}

QString TWidgetUserDialog::ChooseFile(const QString &caption, const QString &folder, const QStringList &filters)
{
    // The filters are joined with ";;" as the Qt file dialog expects, so {"A (*.a)", "All (*)"}
    // becomes "A (*.a);;All (*)". Cancelling returns an empty string.
    return QFileDialog::getOpenFileName(FOwner, caption, folder, filters.join(QStringLiteral(";;")));
}

QStringList TWidgetUserDialog::ChooseFiles(const QString &caption, const QString &folder, const QStringList &filters)
{
    return QFileDialog::getOpenFileNames(FOwner, caption, folder, filters.join(QStringLiteral(";;")));
}

QString TWidgetUserDialog::ChooseSaveFile(const QString &caption, const QString &folder, const QStringList &filters,
                                          const QString &defaultSuffix)
{
    QFileDialog dialog(FOwner, caption, folder);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters(filters);
    dialog.setDefaultSuffix(defaultSuffix);
    // A dialog object is used because it can take a default suffix, which is added to a name typed
    // without one. Cancelling, or closing with no file selected, gives an empty string.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first();
}
