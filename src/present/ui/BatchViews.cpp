/*
 * Opens the file shown in the file view as a batch, or as a parameter preview when it is not a
 * batch file. It closes the batch again when the view drops it or another file is opened. Open
 * makes the batch object and a TBatchPageSet over the view's page control; refresh and
 * batch-information requests from the page set are posted to the main window rather than handled
 * at once. Close collects the edits, then frees the page set before the batch it refers to. Import
 * and Save as collect the edits first, so they act on a batch that holds what was typed.
 */
#include "present/ui/BatchViews.h"

#include "base/UserDialog.h"
#include "present/ui/FileView.h"
#include "base/ui/ShellWindow.h"
#include "present/BatchImport.h"
#include "present/BatchSaveAs.h"
#include "present/NotesImport.h"
#include "present/ui/BatchExportActions.h"
#include "present/ui/ReportPrintAction.h"
#include "present/ui/BatchPageSet.h"
#include "present/ui/ZQParamPreview.h"
#include "store/batch/BatchObject.h"

#include <algorithm>

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QSplitter>
#include <QTabWidget>

TBatchViews::TBatchViews(TShellWindow &mainScreen, TFileView &view)
    : FMainScreen(mainScreen)
    , FView(view)
{
    // Queued: loading may ask the user ("Unknown File Format !!!"), and a
    // modal box must not run inside whatever handler showed the file (a
    // hand-over from a second start, a drop, the settings window).
    connect(&FView, &TFileView::FileShown, this, &TBatchViews::OpenShown, Qt::QueuedConnection);
    connect(&FView, &TFileView::FileClosed, this, &TBatchViews::Close);
    connect(&FView, &TFileView::BatchRefreshRequested, this, &TBatchViews::Refresh);
    connect(mainScreen.Action(QStringLiteral("ActionBatchImport")), &QAction::triggered, this,
            &TBatchViews::ImportBatch);
    connect(mainScreen.Action(QStringLiteral("FileSaveAs1")), &QAction::triggered, this, &TBatchViews::SaveAs);
    // The export and print actions get this object and start disabled with the rest, until a batch
    // is shown.
    FExports = new TBatchExportActions(mainScreen, *this);
    FPrint = new TReportPrintAction(mainScreen, *this);
    EnableActions(false);
    // A file already shown when this object is made has missed its FileShown, so it is opened
    // here.
    if (FView.HasOpenFile())
        Open(FView.ShownFile());
}

TBatchViews::~TBatchViews()
{
    Close();
}

bool TBatchViews::IsBatchFile(const QString &path)
{
    const QFileInfo info(path);
    // The suffix is uppercased, so the test ignores case; the path must also name an existing
    // file.
    const QString extension = info.suffix().toUpper();
    return info.isFile() && (extension == QLatin1String("DV7") || extension == QLatin1String("ZQ7"));
}

TBatchViewOptions TBatchViews::Options() const
{
    const TProgramInfo &info = FMainScreen.Info();
    return TBatchViewOptions::From(info.Edition(), info.Brand(), FMainScreen.Record());
}

void TBatchViews::OpenShown(const QString &path)
{
    // Another file (or none) may be shown by now.
    if (FView.ShownFile() == path && (!FBatch || FBatch->FileName() != path))
        Open(path);
}

void TBatchViews::Open(const QString &path)
{
    // Any previous batch is closed first, with its edits collected, even when the new path turns
    // out to be a preview.
    Close();
    if (!IsBatchFile(path)) {
        ShowParamPreview(path);
        return;
    }
    FBatch = std::make_unique<TBatchObject>(path, &FMainScreen.Dialog());
    QTabWidget *pages = FView.BatchPageControl();
    FPageSet = std::make_unique<TBatchPageSet>(*pages, *FBatch, Options(), FMainScreen.Dialog());
    // Posted rather than refreshed here, so that the refresh runs later from the window's queue,
    // after the asking handler has returned.
    connect(FPageSet.get(), &TBatchPageSet::RefreshRequested, this,
            [this] { FMainScreen.PostGlobalMsg(TShellWindow::gcRefreshBatch); });
    connect(FPageSet.get(), &TBatchPageSet::BatchInformationEntered, this,
            [this] { FMainScreen.PostGlobalMsg(TShellWindow::gcAskBatchInformation); });
    FPageSet->Fill();
    EnableActions(true, path);
    // Room for a few grid rows and a statistics group: the splitter above
    // gives the file list less rather than squeezing the pages to a strip.
    pages->setMinimumHeight(BatchPagesMinimumHeight);
    pages->show();
    MakeRoom();
}

void TBatchViews::ShowParamPreview(const QString &path)
{
    const TProgramInfo &info = FMainScreen.Info();
    // The parameter file depends on whether the edition is ultrasonic; an empty name means there
    // is nothing to preview.
    const QString parameterFile = TZQParamPreview::ParameterFileFor(path, info.Edition() == edUltrasonic);
    if (parameterFile.isEmpty())
        return;
    // The preview is made once and reused for later files.
    if (!FParamPreview)
        FParamPreview = std::make_unique<TZQParamPreview>(*FView.ParamPreview(), info.AppDataDir());
    if (FParamPreview->Show(parameterFile))
        MakeRoom();
}

// A splitter keeps the sizes it has when a pane's minimum grows: take the
// missing height from the panes beside the file view.
void TBatchViews::MakeRoom()
{
    TFileView *view = &FView;
    auto *splitter = qobject_cast<QSplitter *>(view->parentWidget());
    if (!splitter)
        return;
    QList<int> sizes = splitter->sizes();
    const int own = splitter->indexOf(view);
    // Panes are drained in splitter order. For example, with sizes 250, 400 and 300 (own pane
    // last), minimums 100 and 200, and 500 needed: the first pane gives 150 and the second gives
    // 50, for 100, 350 and 500.
    int missing = view->minimumSizeHint().height() - sizes.value(own);
    for (int index = 0; index < sizes.size() && missing > 0; ++index) {
        if (index == own)
            continue;
        const QWidget *pane = splitter->widget(index);
        const int spare = std::max(sizes[index] - pane->minimumSizeHint().height(), 0);
        const int taken = std::min(spare, missing);
        sizes[index] -= taken;
        sizes[own] += taken;
        missing -= taken;
    }
    splitter->setSizes(sizes);
}

void TBatchViews::Close()
{
    if (!FBatch)
        return;
    // The page set holds the edits, so they are collected before it is freed, and it is freed
    // before the batch it refers to.
    FPageSet->CollectEdits();
    FPageSet.reset();
    // With no batch the file view may shrink again.
    FView.BatchPageControl()->setMinimumHeight(0);
    EnableActions(false);
    // Freeing the batch saves it when it was changed, and only then.
    FBatch.reset();
}

void TBatchViews::Refresh()
{
    if (FPageSet)
        FPageSet->Refresh();
}

void TBatchViews::EnableActions(bool batchShown, const QString &path)
{
    // Import is offered only for a batch file with the program's own extension, compared without
    // regard to case.
    const bool ownExtension =
        QFileInfo(path).suffix().compare(FMainScreen.Info().BatchExtension(), Qt::CaseInsensitive) == 0;
    FMainScreen.Action(QStringLiteral("ActionBatchImport"))->setEnabled(batchShown && ownExtension);
    FMainScreen.Action(QStringLiteral("FileSaveAs1"))->setEnabled(batchShown);
    // A file that did not load shows an empty batch: nothing of it is worth printing or exporting.
    const bool readable = batchShown && FBatch && !FBatch->FileRejected();
    FExports->EnableActions(readable);
    FPrint->EnableAction(readable);
}

QString TBatchViews::BatchFilter() const
{
    const QString extension = FMainScreen.Info().BatchExtension();
    // An extension abc gives "(*.ABC *.abc)".
    return QStringLiteral("(*.%1 *.%2)").arg(extension.toUpper(), extension.toLower());
}

void TBatchViews::ImportBatch()
{
    IUserDialog &dialog = FMainScreen.Dialog();
    if (!FBatch) {
        dialog.ShowMessage(TBatchImport::NoBatchMessage);
        return;
    }
    const QString path = dialog.ChooseFile(tr("Import batch"), QFileInfo(FBatch->FileName()).absolutePath(),
                                           {QStringLiteral("Batchfile ") + BatchFilter()});
    if (path.isEmpty())
        return;
    // Edits are collected first, so the import adds to a batch that holds what was typed.
    FPageSet->CollectEdits();
    const TBatchImport::TResult result = TBatchImport::Run(FBatch.get(), path);
    if (!result.Imported) {
        dialog.ShowMessage(result.Error);
        return;
    }
    // Imported pictures go to the page set's list, while the notes are merged into the batch
    // directly; the refresh then shows both.
    FPageSet->AddPictures(result.Pictures);
    FBatch->SetNotes(NotesWithImport(FBatch->Notes(), result.ImportText, result.Notes));
    FPageSet->RequestRefresh();
}

void TBatchViews::SaveAs()
{
    if (!FBatch)
        return;
    IUserDialog &dialog = FMainScreen.Dialog();
    const QString extension = FMainScreen.Info().BatchExtension();
    const QString chosen = dialog.ChooseSaveFile(tr("Save as..."), QFileInfo(FBatch->FileName()).absolutePath(),
                                                 {BatchFilter()}, extension);
    // TargetPath may change the chosen name to fit the extension; an empty result means the choice
    // was cancelled.
    const QString path = TBatchSaveAs::TargetPath(chosen, extension);
    if (path.isEmpty())
        return;
    // The question is asked only when the name was changed and the file exists; any answer but Yes
    // cancels.
    if (path != chosen && QFileInfo::exists(path)
        && dialog.AskQuestion(tr("The file \"%1\" exists already.").arg(QDir::toNativeSeparators(path))
                              + QStringLiteral("\r\n\r\n") + tr("Replace it ?"))
               != IUserDialog::TAnswer::Yes)
        return;
    // Edits are collected only after every question, so a cancel leaves them in the page set.
    FPageSet->CollectEdits();
    if (!FBatch->SaveAs(path)) {
        dialog.ShowMessage(FBatch->LastError());
        return;
    }
    ShowSavedAs(path);
}

// The batch stays open under its new file; the file list follows.
void TBatchViews::ShowSavedAs(const QString &path)
{
    const QFileInfo info(path);
    // A folder other than the current one is shown through the window. In the same folder the view
    // moves its shown file and the list selects it.
    if (info.absolutePath() != QFileInfo(FMainScreen.CurrentFolder()).absoluteFilePath()) {
        FMainScreen.ShowChosenFile(path);
        return;
    }
    FView.MoveShownFile(path);
    FMainScreen.SelectInFileList(info.absoluteFilePath());
}
