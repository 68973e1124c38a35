/*
 * Builds the Direct Import dialog around a TDirectImport that is already running. The import's
 * OnReading callback updates the large display and redraws the list; Delete and Delete All change
 * the import's list and redraw it. OK asks for a file and has the import save it. A 300 ms timer
 * polls the import for a lost link and reports it once. Cancel, Esc and the title-bar close all go
 * through reject, which asks before discarding readings, and FClosing lets the close that follows
 * through.
 */
#include "explorer/ui/FormDirect.h"

#include "base/UserDialog.h"
#include "explorer/DirectImport.h"

#include <QCloseEvent>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Value label whose text can still be selected with the mouse for copying.
QLabel *ValueLabel(const QString &text, const char *name, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

QPushButton *Button(const QString &text, const char *name, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    return button;
}

} // namespace

TFormDirect::TFormDirect(TDirectImport &import, IUserDialog &dialog, const QString &folder, const QString &extension,
                         QWidget *parent)
    : QDialog(parent), FImport(import), FDialog(dialog), FFolder(folder), FExtension(extension)
{
    setObjectName(QStringLiteral("FormDirect"));
    setWindowTitle(tr("Direct Import"));
    setMinimumWidth(477);
    Build();
    // Shows the readings the import already holds and selects the last one; an empty list gives
    // -1, which selects nothing.
    ShowList(int(FImport.List().Readings().size()) - 1);
    // The reading passed in is not used: ReadingAdded takes the newest one from the end of the
    // list.
    FImport.OnReading = [this](const TDirectReading &) { ReadingAdded(); };
    FLinkWatch = new QTimer(this);
    connect(FLinkWatch, &QTimer::timeout, this, &TFormDirect::CheckLink);
    FLinkWatch->start(300);
}

TFormDirect::~TFormDirect()
{
    // Without this, a later reading would call ReadingAdded on a destroyed form.
    FImport.OnReading = nullptr;
}

void TFormDirect::Build()
{
    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(tr("Gauge:"), this), 0, 0);
    grid->addWidget(ValueLabel(FImport.GaugeText(), "LabelGauge", this), 0, 1);
    grid->addWidget(new QLabel(tr("Sensor:"), this), 1, 0);
    grid->addWidget(ValueLabel(FImport.SensorText(), "LabelSensor", this), 1, 1);
    grid->addWidget(new QLabel(tr("Batch:"), this), 2, 0);
    grid->addWidget(ValueLabel(FImport.BatchName(), "LabelBatch", this), 2, 1);
    grid->setColumnStretch(1, 1);

    FSyncLed = new QLabel(this);
    FSyncLed->setObjectName(QStringLiteral("LedSync"));
    FSyncLed->setFixedSize(14, 14);
    auto *sync = new QHBoxLayout;
    sync->addWidget(FSyncLed);
    sync->addWidget(new QLabel(tr("Sync"), this));
    sync->addStretch();
    grid->addLayout(sync, 0, 2);

    FNote = new QLabel(TDirectImport::EnableOutputNote, this);
    FNote->setObjectName(QStringLiteral("LabelNote"));
    FNote->setWordWrap(true);
    // The note is shown only when the import asks for it; CheckLink later reuses this label for
    // the lost-link text.
    FNote->setVisible(FImport.NoteNeeded());

    // Placeholder shown until a reading arrives, and again after Delete All.
    FDisplay = new QLabel(QStringLiteral("---,- ---"), this);
    FDisplay->setObjectName(QStringLiteral("ReadingDisplay"));
    FDisplay->setAlignment(Qt::AlignCenter);
    QFont big = FDisplay->font();
    big.setPointSize(28);
    big.setBold(true);
    FDisplay->setFont(big);
    FDisplay->setMinimumHeight(64);
    FDisplay->setFrameShape(QFrame::StyledPanel);
    FDisplay->setStyleSheet(QStringLiteral("background: #10202a; color: #7dffb0;"));

    FList = new QTreeWidget(this);
    FList->setObjectName(QStringLiteral("ReadingList"));
    FList->setRootIsDecorated(false);
    FList->setHeaderLabels({tr("Number"), tr("Value")});
    FList->header()->resizeSection(0, 90);
    FList->setSelectionMode(QAbstractItemView::SingleSelection);

    QPushButton *ok = Button(tr("OK"), "btnOk", this);
    QPushButton *cancel = Button(tr("Cancel"), "btnCancel", this);
    QPushButton *del = Button(tr("Delete"), "btnDelete", this);
    QPushButton *delAll = Button(tr("Delete All"), "btnDelAll", this);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &TFormDirect::btnOkClick);
    connect(cancel, &QPushButton::clicked, this, &TFormDirect::btnCancelClick);
    connect(del, &QPushButton::clicked, this, &TFormDirect::btnDeleteClick);
    connect(delAll, &QPushButton::clicked, this, &TFormDirect::btnDelAllClick);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(del);
    buttons->addWidget(delAll);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(FNote);
    layout->addWidget(FDisplay);
    layout->addWidget(FList, 1);
    layout->addLayout(buttons);
    resize(477, 460);
}

void TFormDirect::ReadingAdded()
{
    const auto &readings = FImport.List().Readings();
    FDisplay->setText(readings.back().Text());
    ShowList(int(readings.size()) - 1);
}

void TFormDirect::ShowList(int selected)
{
    FList->clear();
    for (const TDirectReading &reading : FImport.List().Readings()) {
        // The check mark shows whether a reading came from the gauge; the user-checkable flag is
        // removed, so the user cannot toggle it.
        auto *item = new QTreeWidgetItem(FList, {QString::number(reading.Number), reading.Text()});
        item->setCheckState(0, reading.FromGauge ? Qt::Checked : Qt::Unchecked);
        item->setFlags(item->flags() & ~Qt::ItemIsUserCheckable);
    }
    // An index out of range, for example -1 after Delete All, leaves no current item.
    if (selected >= 0 && selected < FList->topLevelItemCount()) {
        QTreeWidgetItem *item = FList->topLevelItem(selected);
        FList->setCurrentItem(item);
        FList->scrollToItem(item);
    }
    FList->setFocus();
    // The sync lamp is refreshed only here, so it follows the list on each redraw.
    ShowSync();
}

void TFormDirect::ShowSync()
{
    const bool inSync = !FImport.List().OutOfSync();
    FSyncLed->setStyleSheet(inSync ? QStringLiteral("background: #2ecc40; border-radius: 7px; border: 1px solid #1a7a25;")
                                   : QStringLiteral("background: #555; border-radius: 7px; border: 1px solid #333;"));
    FSyncLed->setToolTip(inSync ? tr("In step with the gauge") : tr("Out of step with the gauge"));
}

void TFormDirect::btnDeleteClick()
{
    const int index = FList->indexOfTopLevelItem(FList->currentItem());
    if (index < 0)
        return;
    // Delete returns the row to select afterwards; ShowList selects it when it is in range.
    ShowList(FImport.List().Delete(index));
}

void TFormDirect::btnDelAllClick()
{
    FImport.List().DeleteAll();
    // No reading remains, so the display goes back to its placeholder.
    FDisplay->setText(QStringLiteral("---,- ---"));
    ShowList(-1);
}

void TFormDirect::btnCancelClick()
{
    reject();
}

void TFormDirect::reject()
{
    // An empty list closes at once; with readings, any answer other than Yes keeps the window
    // open.
    if (!FImport.List().Empty() && FDialog.AskQuestion(tr("Discard readings ?")) != IUserDialog::TAnswer::Yes)
        return;
    // Marks the window as closing, so that closeEvent accepts without asking again.
    FClosing = true;
    QDialog::reject();
}

void TFormDirect::closeEvent(QCloseEvent *event)
{
    // An accepted or already confirmed dialog closes. Any other close, such as the title-bar
    // button, is turned into reject, which asks first.
    if (FClosing || result() == QDialog::Accepted) {
        event->accept();
        return;
    }
    event->ignore();
    reject();
}

void TFormDirect::btnOkClick()
{
    // Three dashes stand for no batch name, and the suggested file name is then "Direct Import".
    const QString name = FImport.BatchName() == QLatin1String("---") ? tr("Direct Import") : FImport.BatchName();
    QString file = FDialog.ChooseSaveFile(tr("Save batch"), QDir(FFolder).filePath(name),
                                          {tr("Batch files (*.%1)").arg(FExtension)}, FExtension);
    if (file.isEmpty())
        return;
    // The extension is added when the chosen name lacks it, ignoring case. Example: with extension
    // abc, "run1" becomes "run1.abc", while "run1.ABC" stays as it is.
    if (!file.endsWith(u'.' + FExtension, Qt::CaseInsensitive))
        file += u'.' + FExtension;
    // On failure the window stays open and the readings are kept.
    if (!FImport.Save(file)) {
        FDialog.ShowMessage(tr("The readings could not be saved:") + u' ' + FImport.LastError());
        return;
    }
    FSavedFile = file;
    FClosing = true;
    // FSavedFile is set before accept, so the caller can read it once exec returns.
    accept();
}

void TFormDirect::CheckLink()
{
    // The message appears only once, and the timer is stopped so the import is not polled again.
    if (FLinkLostShown || !FImport.LinkLost())
        return;
    FLinkLostShown = true;
    FLinkWatch->stop();
    FNote->setText(TDirectImport::LinkLostText);
    FNote->setVisible(true);
    FDialog.ShowMessage(TDirectImport::LinkLostText);
}
