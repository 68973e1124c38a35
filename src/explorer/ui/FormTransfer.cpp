/*
 * Builds the transfer dialog and binds it to a TTransferLog: the log's signals drive the progress
 * bar, the current-file label and the memo. Cancel and Esc only emit CancelRequested, so hiding
 * the window is left to the code running the transfer. Each show restarts the log and clears the
 * progress and the file label, so the same window can serve the next transfer.
 */
#include "explorer/ui/FormTransfer.h"

#include "comm/steps/TransferLog.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

// CustomizeWindowHint with only the title hint leaves the title bar without a close button.
TFormTransfer::TFormTransfer(TTransferLog &log, bool showLog, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint)
    , FLog(log)
{
    setObjectName(QStringLiteral("FormTransfer"));
    setWindowTitle(tr("Transfer data ..."));
    setStyleSheet(QStringLiteral("TFormTransfer { background: white; }"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(BuildPictures());

    FProgress = new QProgressBar(this);
    FProgress->setObjectName(QStringLiteral("ProgressBar"));
    FProgress->setRange(0, 100);
    FProgress->setFormat(QStringLiteral("%p%"));
    layout->addWidget(FProgress);

    FFile = new QLabel(this);
    FFile->setObjectName(QStringLiteral("LabelFile"));
    layout->addWidget(FFile);

    FMemo = new QPlainTextEdit(this);
    FMemo->setObjectName(QStringLiteral("LogMemo"));
    FMemo->setReadOnly(true);
    FMemo->setMinimumSize(520, 200);
    // While the memo is hidden, textAppended does not copy the log text into it.
    FMemo->setVisible(showLog);
    layout->addWidget(FMemo, 1);

    FCancel = new QPushButton(tr("Cancel"), this);
    FCancel->setObjectName(QStringLiteral("ButtonCancel"));
    layout->addWidget(FCancel, 0, Qt::AlignRight);
    connect(FCancel, &QPushButton::clicked, this, &TFormTransfer::CancelRequested);

    connect(&FLog, &TTransferLog::progressChanged, FProgress, &QProgressBar::setValue);
    connect(&FLog, &TTransferLog::currentFileChanged, FFile, &QLabel::setText);
    connect(&FLog, &TTransferLog::cleared, FMemo, &QPlainTextEdit::clear);
    // Lines arrive in pieces (step text, then its result): the memo shows
    // the log as it stands.
    connect(&FLog, &TTransferLog::textAppended, FMemo, [this] {
        if (FMemo->isVisible())
            FMemo->setPlainText(FLog.Text());
    });
}

QWidget *TFormTransfer::BuildPictures()
{
    auto *row = new QWidget(this);
    auto *layout = new QHBoxLayout(row);
    auto *pc = new QLabel(row);
    pc->setPixmap(QIcon(QStringLiteral(":/icons/drive.svg")).pixmap(48, 48));
    auto *arrow = new QLabel(QStringLiteral("\u2190 \u2190 \u2190"), row);
    arrow->setAlignment(Qt::AlignCenter);
    FGaugePicture = new QLabel(row);
    FGaugePicture->setObjectName(QStringLiteral("GaugePicture"));
    SetCompactGauge(true);
    layout->addWidget(pc);
    layout->addWidget(arrow, 1);
    layout->addWidget(FGaugePicture);
    return row;
}

void TFormTransfer::SetCompactGauge(bool compact)
{
    // Group-3 gauges are drawn larger than the compact ones.
    const int height = compact ? 40 : 56;
    // The width is three quarters of the height: 30x40 pixels for compact gauges and 42x56
    // otherwise.
    FGaugePicture->setPixmap(QIcon(QStringLiteral(":/icons/gauge.svg")).pixmap(height * 3 / 4, height));
}

void TFormTransfer::showEvent(QShowEvent *event)
{
    // Restarting the log on every show means each showing begins with empty progress.
    FLog.Start();
    FProgress->setValue(0);
    FFile->clear();
    QDialog::showEvent(event);
    // Centres the window on the parent's top-level window after the base class has shown it.
    if (parentWidget())
        move(parentWidget()->window()->geometry().center() - rect().center());
}

void TFormTransfer::reject()
{
    // Esc in the window cancels the transfer; the window closes when it ends.
    emit CancelRequested();
}
