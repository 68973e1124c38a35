#include "present/ui/BatchViews.h"

#include "app/ui/FileView.h"
#include "app/ui/MainScreen.h"
#include "present/ui/BatchPageSet.h"
#include "store/batch/BatchObject.h"

#include <QFileInfo>
#include <QTabWidget>

TBatchViews::TBatchViews(TMainScreen &mainScreen)
    : FMainScreen(mainScreen)
{
    TFileView *view = mainScreen.FileView();
    connect(view, &TFileView::FileShown, this, &TBatchViews::Open);
    connect(view, &TFileView::FileClosed, this, &TBatchViews::Close);
    if (view->HasOpenFile())
        Open(view->ShownFile());
}

TBatchViews::~TBatchViews()
{
    Close();
}

bool TBatchViews::IsBatchFile(const QString &path)
{
    const QFileInfo info(path);
    const QString extension = info.suffix().toUpper();
    return info.isFile() && (extension == QLatin1String("DV7") || extension == QLatin1String("ZQ7"));
}

TBatchViewOptions TBatchViews::Options() const
{
    const TProgramInfo &info = FMainScreen.Info();
    return TBatchViewOptions::From(info.Edition(), info.Brand(), FMainScreen.Record());
}

void TBatchViews::Open(const QString &path)
{
    Close();
    if (!IsBatchFile(path))
        return;
    FBatch = std::make_unique<TBatchObject>(path, &FMainScreen.Dialog());
    QTabWidget *pages = FMainScreen.FileView()->BatchPageControl();
    FPageSet = std::make_unique<TBatchPageSet>(*pages, *FBatch, Options());
    FPageSet->Fill();
    pages->show();
}

void TBatchViews::Close()
{
    if (!FBatch)
        return;
    FPageSet->CollectEdits();
    FPageSet.reset();
    // Freeing the batch saves it when it was changed, and only then.
    FBatch.reset();
}
