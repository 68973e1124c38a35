/*
 * Shows and edits a batch's pictures held in a TPictureList owned by the caller. Each action
 * changes the TPictureList first, then FillList rebuilds the list widget from it, so the widget
 * only mirrors the list's names and selection. The selection decides whether Remove and Export are
 * enabled and which picture is previewed. ShowPreview decodes the selected picture's bytes once
 * into FImage, and ShowImage fits that cached image to the label again whenever the page is
 * resized. File choosers and messages go through the IUserDialog passed in.
 */
#include "present/ui/PicturesPage.h"

#include "base/UserDialog.h"
#include "present/PictureExport.h"
#include "present/PictureList.h"
#include "store/batch/BatchObject.h"

#include <QAction>
#include <QBuffer>
#include <QDir>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TPicturesPage::TPicturesPage(TPictureList &pictures, IUserDialog &dialog, const QString &folder, QWidget *parent)
    : QWidget(parent)
    , FPictures(pictures)
    , FDialog(dialog)
    , FFolder(folder)
{
    setObjectName(QStringLiteral("PicturesPage"));
    FList = new QListWidget(this);
    FList->setObjectName(QStringLiteral("PictureListBox"));
    auto *add = new QPushButton(tr("Add"), this);
    add->setObjectName(QStringLiteral("btnPictureLoad"));
    FRemove = new QPushButton(tr("Remove"), this);
    FRemove->setObjectName(QStringLiteral("btnPictureRemove"));
    FPreview = new QLabel(this);
    FPreview->setObjectName(QStringLiteral("PicturePreview"));
    FPreview->setAlignment(Qt::AlignCenter);
    FPreview->setMinimumSize(160, 120);
    FPreview->setFrameShape(QFrame::StyledPanel);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(add);
    buttons->addWidget(FRemove);
    auto *side = new QVBoxLayout;
    side->addWidget(FList, 1);
    side->addLayout(buttons);
    FList->setMaximumWidth(240);
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(side);
    layout->addWidget(FPreview, 1);

    connect(add, &QPushButton::clicked, this, &TPicturesPage::AddPictures);
    connect(FRemove, &QPushButton::clicked, this, &TPicturesPage::RemovePicture);
    connect(FList, &QListWidget::currentRowChanged, this, &TPicturesPage::Select);
    // The action belongs to the list and is shown through ActionsContextMenu, so it appears only
    // in the list's right-click menu.
    FExport = new QAction(tr("Export"), FList);
    FExport->setObjectName(QStringLiteral("PictureExport"));
    FList->addAction(FExport);
    FList->setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(FExport, &QAction::triggered, this, &TPicturesPage::ExportPicture);
    FillList();
}

QImage TPicturesPage::Decode(const QByteArray &data)
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // The format is detected from the bytes, so a picture whose name says .png but which holds
    // JPEG data still decodes.
    reader.setDecideFormatFromContent(true);
    const QSize size = reader.size();
    // The size is checked before decoding, and the product is taken as qint64 so it cannot
    // overflow int. For example, 10000 x 8000 = 80,000,000 exceeds 64 x 1024 x 1024 = 67,108,864,
    // so a null image is returned without decoding. When the header gives no valid size, decoding
    // goes ahead.
    if (size.isValid() && qint64{size.width()} * size.height() > MaxPreviewPixels)
        return {};
    // Applies the orientation stored in the image, such as EXIF rotation, to the pixels read.
    reader.setAutoTransform(true);
    return reader.read();
}

void TPicturesPage::FillList()
{
    // Blocking signals stops clear, addItem and setCurrentRow from emitting currentRowChanged.
    // Otherwise Select would write a half-rebuilt row back into the picture list.
    const QSignalBlocker blocker(FList);
    FList->clear();
    for (const TBatchPicture &picture : FPictures.Pictures())
        FList->addItem(picture.Name);
    // A selection of -1 leaves no current row, and both actions are then disabled.
    FList->setCurrentRow(FPictures.Selected());
    FRemove->setEnabled(FPictures.Selected() >= 0);
    FExport->setEnabled(FPictures.Selected() >= 0);
    ShowPreview();
}

void TPicturesPage::AddPictures()
{
    const QStringList files = FDialog.ChooseFiles(tr("Add pictures"), FFolder,
                                                  {tr("Pictures (*.bmp *.jpg *.jpeg *.png *.gif *.ico *.svg)"),
                                                   tr("All files (*)")});
    // The count before adding is the row selected when at least one file was added. If the chooser
    // was cancelled or nothing was added, the old selection stays.
    const int before = static_cast<int>(FPictures.Pictures().size());
    if (FPictures.AddFiles(files) > 0)
        FPictures.Select(before);
    FillList();
}

void TPicturesPage::RemovePicture()
{
    FPictures.RemoveSelected();
    FillList();
}

// The stored bytes as they are, under the picture's name without folder.
void TPicturesPage::ExportPicture()
{
    const TBatchPicture *picture = FPictures.SelectedPicture();
    if (!picture)
        return;
    // The suggested path joins the page folder and the picture's file name. An empty target means
    // the dialog was cancelled and nothing is written. A write failure is reported with the error
    // text from TPictureExport.
    const QString target = FDialog.ChooseSaveFile(
        tr("Export"), QDir(FFolder).filePath(TPictureExport::FileNameOf(picture->Name)), {}, QString());
    QString error;
    if (!target.isEmpty() && !TPictureExport::Write(*picture, target, error))
        FDialog.ShowMessage(error);
}

void TPicturesPage::Select(int row)
{
    // The list is updated first and the buttons then read its selection back, so TPictureList
    // decides which rows count as a selection.
    FPictures.Select(row);
    FRemove->setEnabled(FPictures.Selected() >= 0);
    FExport->setEnabled(FPictures.Selected() >= 0);
    ShowPreview();
}

void TPicturesPage::ShowPreview()
{
    const TBatchPicture *picture = FPictures.SelectedPicture();
    // The picture is decoded only when the selection changes. Resizing reuses FImage.
    FImage = picture ? Decode(picture->Data) : QImage();
    ShowImage(picture != nullptr);
}

void TPicturesPage::ShowImage(bool selected)
{
    // With a null image, "No preview" means a picture is selected but did not decode; an empty
    // label means nothing is selected.
    if (FImage.isNull()) {
        FPreview->setPixmap({});
        FPreview->setText(selected ? tr("No preview") : QString());
        return;
    }
    const QSize room = FPreview->contentsRect().size();
    // Images are only scaled down, never up. A 100x80 image in a 400x300 label is shown as it is,
    // while 1600x1200 becomes 400x300.
    const QImage shown = FImage.width() > room.width() || FImage.height() > room.height()
                             ? FImage.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                             : FImage;
    FPreview->setPixmap(QPixmap::fromImage(shown));
}

void TPicturesPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Only rescales the cached image; nothing is decoded again.
    if (!FImage.isNull())
        ShowImage(true);
}
