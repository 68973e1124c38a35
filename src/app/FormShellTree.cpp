/*
 * A folder-tree drop-down run by a small state machine on a 5 ms timer. DropDown places the widget
 * and enters the fading-in state; each Tick then raises the alpha until the tree is fully shown.
 * While it is shown, the mouse leaving the widget and the header band above it starts a fade-out.
 * The mouse coming back during the fade-out turns it into a fade-in again. Reaching zero alpha
 * calls Retract, which stops the timer, hides the widget and emits Retracted. Clicking a folder in
 * the tree emits FolderChosen, while SetFolder only moves the selection without emitting it.
 */
#include "app/FormShellTree.h"

#include <QCursor>
#include <QDir>
#include <QFileSystemModel>
#include <QGraphicsOpacityEffect>
#include <QHeaderView>
#include <QTreeView>
#include <QVBoxLayout>

namespace {
// From alpha 0 the fade-in takes 17 ticks: 16 steps of 15 reach 240, then 240 + 15 > 240 jumps
// straight to 255.
constexpr int FadeStep = 15;
constexpr int TickMs = 5;
}

TFormShellTree::TFormShellTree(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("FormShellTree"));
    setAutoFillBackground(true);
    FModel = new QFileSystemModel(this);
    FModel->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    FModel->setRootPath(QString());
    FTree = new QTreeView(this);
    FTree->setObjectName(QStringLiteral("ShellTreeView"));
    FTree->setModel(FModel);
    FTree->setHeaderHidden(true);
    // Only the name column stays visible; the model's other columns are hidden.
    for (int column = 1; column < FModel->columnCount(); ++column)
        FTree->hideColumn(column);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->addWidget(FTree);

    FOpacity = new QGraphicsOpacityEffect(this);
    setGraphicsEffect(FOpacity);
    // The widget starts transparent and hidden, so the first fade-in starts from alpha 0.
    SetAlpha(0);
    hide();

    FTimer.setInterval(TickMs);
    connect(&FTimer, &QTimer::timeout, this, &TFormShellTree::Tick);
    connect(FTree->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) {
                // While the state is hidden, a change of the current item does not navigate.
                if (current.isValid() && FState != stHidden)
                    emit FolderChosen(QDir::cleanPath(FModel->filePath(current)));
            });
}

void TFormShellTree::SetFolder(const QString &folder)
{
    const QModelIndex index = FModel->index(folder);
    if (!index.isValid())
        return;
    // The blocker keeps this sync with the browser from emitting FolderChosen, which would close
    // the shown file and set the path again.
    const QSignalBlocker block(FTree->selectionModel());
    FTree->setCurrentIndex(index);
    FTree->scrollTo(index);
}

void TFormShellTree::DropDown(const QRect &geometry, int headerHeight)
{
    FHeaderHeight = headerHeight;
    setGeometry(geometry);
    raise();
    // Alpha is not reset here, so a drop-down during a fade-out carries on from the current alpha.
    // The widget is shown only by the next Tick.
    SetState(stFadingIn);
    FTimer.start();
}

void TFormShellTree::Retract()
{
    FTimer.stop();
    SetAlpha(0);
    hide();
    SetState(stHidden);
    emit Retracted();
}

bool TFormShellTree::MouseInside() const
{
    // The area is stretched upward by the header band, so a 200 px high widget with a 30 px header
    // counts y from -30 to 199 as inside.
    const QRect area = rect().adjusted(0, -FHeaderHeight, 0, 0);
    return area.contains(mapFromGlobal(QCursor::pos()));
}

void TFormShellTree::Tick()
{
    switch (FState) {
    case stFadingIn:
        show();
        if (FAlpha + FadeStep > 240) {
            SetAlpha(255);
            SetState(stShown);
        } else {
            SetAlpha(FAlpha + FadeStep);
        }
        break;
    case stShown:
        // Focus follows the mouse so the keyboard works in the tree while the pointer is over it.
        if (MouseInside())
            FTree->setFocus();
        else
            SetState(stFadingOut);
        break;
    case stFadingOut:
        if (MouseInside()) {
            SetState(stFadingIn);
        } else if (FAlpha - FadeStep <= 0) {
            Retract();
        } else {
            SetAlpha(FAlpha - FadeStep);
        }
        break;
    case stHidden:
        // A tick in the hidden state just runs Retract, which stops the timer and emits Retracted
        // once more.
        Retract();
        break;
    }
}

void TFormShellTree::SetAlpha(int alpha)
{
    FAlpha = alpha;
    // Alpha 0–255 maps to opacity 0.0–1.0, so 240 gives about 0.94.
    FOpacity->setOpacity(alpha / 255.0);
}

void TFormShellTree::SetState(TState state)
{
    // A repeated state emits nothing, so StateChanged listeners only see real transitions.
    if (FState == state)
        return;
    FState = state;
    emit StateChanged(state);
}
