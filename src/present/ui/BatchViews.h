#pragma once

#include "present/BatchViewOptions.h"

#include <QObject>
#include <QString>

#include <memory>

class TBatchExportActions;
class TBatchObject;
class TBatchPageSet;
class TReportPrintAction;
class TFileView;
class TShellWindow;
class TZQParamPreview;

// Binds the batch views to the main window: a batch file shown in the file
// view is opened and its pages filled; when the file view closes it (another
// file, new settings, the window going), the edits are collected and the
// batch is freed, which saves it only when something changed. Refreshes and
// the batch-information question go through the window's message queue;
// "Import batch" and "Save as..." act on the shown batch.
class TBatchViews : public QObject
{
    Q_OBJECT

public:
    // view: the main window's file view, whose batch page control the views fill.
    TBatchViews(TShellWindow &mainScreen, TFileView &view);
    ~TBatchViews() override;

    static constexpr int BatchPagesMinimumHeight = 380;

    static bool IsBatchFile(const QString &path);

    TBatchObject *Batch() const { return FBatch.get(); }
    TBatchPageSet *PageSet() const { return FPageSet.get(); }

    void Open(const QString &path);
    void Close();
    void ImportBatch();
    void SaveAs();

private:
    void OpenShown(const QString &path);
    void Refresh();
    void ShowSavedAs(const QString &path);
    void EnableActions(bool batchShown, const QString &path = QString());
    QString BatchFilter() const;
    TBatchViewOptions Options() const;
    void MakeRoom();
    void ShowParamPreview(const QString &path);

    TShellWindow &FMainScreen;
    TFileView &FView;
    std::unique_ptr<TBatchObject> FBatch;
    std::unique_ptr<TBatchPageSet> FPageSet;
    TBatchExportActions *FExports = nullptr;   // a child of this object
    std::unique_ptr<TZQParamPreview> FParamPreview;
    TReportPrintAction *FPrint = nullptr;      // a child of the main window
};
