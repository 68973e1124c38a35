/*
 * Builds the file pane's widgets once and switches them between two states: a shown file with
 * header and preview, or a grey placeholder text. ShowFile always closes first and then emits
 * FileShown only for a path that exists. CloseFile emits FileClosed only when a path was set.
 * MoveShownFile changes only the stored path and the header text. The batch page control and the
 * parameter preview are hidden on every close, and ShowFile leaves them hidden.
 */
#include "present/ui/FileView.h"

#include "base/ui/FileIconProvider.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLocale>
#include <QTabWidget>
#include <QVBoxLayout>

TFileView::TFileView(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("MultiPanel"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);

    FHeader = new QWidget(this);
    FHeader->setObjectName(QStringLiteral("FileHeader"));
    auto *header = new QGridLayout(FHeader);
    header->setContentsMargins(0, 0, 0, 0);
    FThumbnail = new QLabel(FHeader);
    FThumbnail->setFixedSize(48, 48);
    FName = new QLabel(FHeader);
    QFont bold = FName->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.2);
    FName->setFont(bold);
    FFolder = new QLabel(FHeader);
    FFolder->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The thumbnail spans both rows, so the name and the folder stack beside it, and column 1
    // takes all spare width.
    header->addWidget(FThumbnail, 0, 0, 2, 1);
    header->addWidget(FName, 0, 1);
    header->addWidget(FFolder, 1, 1);
    header->setColumnStretch(1, 1);
    layout->addWidget(FHeader);

    FPreview = new QLabel(this);
    FPreview->setObjectName(QStringLiteral("FilePreview"));
    FPreview->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    FPreview->setWordWrap(true);
    layout->addWidget(FPreview);

    FParamPreview = new QWidget(this);
    FParamPreview->setObjectName(QStringLiteral("ZQParamPreview"));
    layout->addWidget(FParamPreview);

    FBatchPages = new QTabWidget(this);
    FBatchPages->setObjectName(QStringLiteral("BatchPageControl"));   // the batch views fill it
    layout->addWidget(FBatchPages, 1);

    FEmpty = new QLabel(tr("Select a file in the list above to show it here."), this);
    FEmpty->setAlignment(Qt::AlignCenter);
    FEmpty->setStyleSheet(QStringLiteral("color: grey;"));
    layout->addWidget(FEmpty, 1);
    // Starts in the closed state; FPath is still empty here, so construction emits no FileClosed.
    CloseFile();
}

void TFileView::ShowFile(const QString &path)
{
    CloseFile();
    const QFileInfo info(path);
    // A path that does not exist leaves the pane closed, with no FileShown.
    if (!info.exists())
        return;
    // Kept absolute, so a relative path is stored resolved against the current directory.
    FPath = info.absoluteFilePath();
    ShowHeader(info);
    FHeader->show();
    FPreview->show();
    FEmpty->hide();
    emit FileShown(FPath);
}

// Unlike ShowFile, there is no close, no existence check and no signal; the path is taken even
// when nothing was shown.
void TFileView::MoveShownFile(const QString &path)
{
    const QFileInfo info(path);
    FPath = info.absoluteFilePath();
    ShowHeader(info);
}

void TFileView::ShowHeader(const QFileInfo &info)
{
    FThumbnail->setPixmap(TFileIconProvider().icon(info).pixmap(48, 48));
    FName->setText(info.fileName());
    FFolder->setText(info.absolutePath());
    // For a file, the size uses the locale's data-size format, so 1536 bytes reads as 1.50 KiB.
    FPreview->setText(info.isDir() ? tr("Folder")
                                   : tr("%1, modified %2").arg(QLocale().formattedDataSize(info.size()),
                                                               QLocale().toString(info.lastModified(), QLocale::ShortFormat)));
}

void TFileView::CloseFile()
{
    FHeader->hide();
    FPreview->hide();
    FParamPreview->hide();
    FBatchPages->hide();
    FEmpty->show();
    // Closing with no path set is silent, so repeated calls emit FileClosed at most once.
    if (!FPath.isEmpty()) {
        FPath.clear();
        emit FileClosed();
    }
}
