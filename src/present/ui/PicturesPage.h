#pragma once

#include <QImage>
#include <QWidget>

class IUserDialog;
class QAction;
class QLabel;
class QListWidget;
class QPushButton;
class TPictureList;

// The "Pictures" page: the batch's pictures by name, "Add" and "Remove",
// "Export" in the list's pop-up menu, and a preview of the selected one. The list belongs to the page set, so
// that its changes outlive a refresh of the pages.
class TPicturesPage : public QWidget
{
    Q_OBJECT

public:
    // Pictures above this many pixels are not decoded for the preview.
    static constexpr qint64 MaxPreviewPixels = qint64{64} * 1024 * 1024;

    TPicturesPage(TPictureList &pictures, IUserDialog &dialog, const QString &folder, QWidget *parent = nullptr);

    // The picture in data, whatever its file name says; a null image when
    // it does not decode or is too large to preview.
    static QImage Decode(const QByteArray &data);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void FillList();
    void AddPictures();
    void RemovePicture();
    void ExportPicture();
    void Select(int row);
    void ShowPreview();
    void ShowImage(bool selected);

    TPictureList &FPictures;
    IUserDialog &FDialog;
    QString FFolder;
    QListWidget *FList = nullptr;
    QPushButton *FRemove = nullptr;
    QAction *FExport = nullptr;         // "Export" in the list's pop-up menu
    QLabel *FPreview = nullptr;
    QImage FImage;
};
