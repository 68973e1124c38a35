#pragma once

// What the gauge commands of the command line share: a connected,
// identified gauge explorer.

#include "CliCommand.h"
#include "ConsoleDialog.h"
#include "InterruptRequest.h"
#include "sim/PortAddress.h"

#include "base/ProgramInfo.h"
#include "comm/ZYKComm2Item.h"
#include "explorer/GaugeExplorer.h"

#include <QCoreApplication>
#include <QTextStream>

#include <memory>

// The port opened and the gauge connected, identified and accepted. Ctrl+C
// cancels the gauge work from then on.
struct TExplorerSession
{
    std::unique_ptr<TZYKComm2Item> Item;
    std::unique_ptr<TConsoleDialog> Dialog;
    std::unique_ptr<TGaugeExplorer> Explorer;
    // Off for the clean-up after Ctrl+C ended the work (it still talks to the gauge).
    bool CancelOnInterrupt = true;

    bool Open(TCliContext &context)
    {
        if (context.port.isEmpty()) {
            context.err << "A gauge port is needed: --port PORT" << Qt::endl;
            return false;
        }
        QString error;
        Item = context.OpenPort(error);
        if (!Item) {
            context.err << error << Qt::endl;
            return false;
        }
        Item->OnError = [](QObject *, TErrMsg, const QString &) {};
        // Ctrl+C sets the explorer's cancel flag from the waiting loops.
        CatchInterrupt();
        Item->SetIdleHook([this] {
            QCoreApplication::processEvents();
            if (InterruptRequested() && Explorer && CancelOnInterrupt)
                Explorer->Cancel();
        });
        Dialog = std::make_unique<TConsoleDialog>(context.err);
        const bool ultrasonic = TProgramInfo::Current().Edition() == edUltrasonic;
        Explorer = std::make_unique<TGaugeExplorer>(*Item, ultrasonic, *Dialog);
        // With baud toggling on USB, as the desktop program connects.
        if (!Explorer->GaugeConnected() || !Explorer->FirmwareAccepted()) {
            // The status says why; a message saying the same was printed already.
            const QString reason = Dialog->Status().isEmpty() ? QStringLiteral("No gauge found !") : Dialog->Status();
            if (reason != Dialog->LastMessage())
                context.err << reason << Qt::endl;
            return false;
        }
        // The command runs once; no periodic check in between.
        Explorer->CheckTimer().stop();
        return true;
    }

    // The gauge's whole tree; false (and a message) when it could not all be read.
    bool ReadWholeTree(TCliContext &context)
    {
        if (Explorer->ReadWholeTree())
            return true;
        context.err << "The gauge's tree could not be read completely." << Qt::endl;
        return false;
    }

    ~TExplorerSession()
    {
        Explorer.reset();
        if (Item)
            Item->Close();
    }
};
