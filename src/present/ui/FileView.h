#pragma once

#include <QWidget>

class QFileInfo;
class QLabel;
class QTabWidget;

// The lower right pane of the main window: it shows the file selected in the
// file browser. This is the plain version (file header and a generic
// preview); the batch views take over the batch page control.
class TFileView : public QWidget
{
    Q_OBJECT

public:
    explicit TFileView(QWidget *parent = nullptr);

    // Shows path; the previously shown file is closed first.
    virtual void ShowFile(const QString &path);
    // Hides header, previews and batch pages; an open batch is taken back
    // from the views, saved when changed and freed.
    virtual void CloseFile();
    // The shown file now lives under path (it was saved there): the header
    // follows, the views stay as they are.
    void MoveShownFile(const QString &path);
    // Asks the batch views to take their values back, recompute and show
    // the batch again.
    void RefreshBatch() { emit BatchRefreshRequested(); }
    virtual bool HasOpenFile() const { return !FPath.isEmpty(); }
    QString ShownFile() const { return FPath; }

    QTabWidget *BatchPageControl() const { return FBatchPages; }
    // The panel for a parameter-set preview; hidden whenever a file closes.
    QWidget *ParamPreview() const { return FParamPreview; }

signals:
    void FileShown(const QString &path);
    void FileClosed();
    void BatchRefreshRequested();

private:
    void ShowHeader(const QFileInfo &info);

    QWidget *FHeader = nullptr;
    QLabel *FThumbnail = nullptr;
    QLabel *FName = nullptr;
    QLabel *FFolder = nullptr;
    QLabel *FPreview = nullptr;
    QWidget *FParamPreview = nullptr;
    QTabWidget *FBatchPages = nullptr;
    QLabel *FEmpty = nullptr;
    QString FPath;
};
