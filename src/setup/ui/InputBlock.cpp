/*
 * Swallows keyboard, mouse, wheel, shortcut and context-menu events for the whole application by
 * filtering at the application object while blocked. Every other event passes on.
 */
#include "InputBlock.h"

#include <QCoreApplication>
#include <QEvent>

TInputBlock::TInputBlock(QObject *parent)
    : QObject(parent)
{
}

TInputBlock::~TInputBlock()
{
    // The application-wide filter is removed before the object goes away.
    SetBlocked(false);
}

void TInputBlock::SetBlocked(bool blocked)
{
    // Calls that repeat the current state do nothing, so the filter is never installed twice.
    // Without an application object nothing is filtered.
    if (blocked == FBlocked || !QCoreApplication::instance())
        return;
    FBlocked = blocked;
    if (blocked)
        QCoreApplication::instance()->installEventFilter(this);
    else
        QCoreApplication::instance()->removeEventFilter(this);
}

bool TInputBlock::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
        // Returning true drops the event before it reaches any widget.
        return true;
    default:
        return QObject::eventFilter(watched, event);
    }
}
