/*
 * An event filter on the line edits given to Watch. On each focus-in it emits Entered only for
 * focus given by a user action, and only when the field is editable and filled.
 */
#include "present/ui/FieldEntryWatch.h"

#include <QFocusEvent>
#include <QLineEdit>

TFieldEntryWatch::TFieldEntryWatch(QObject *parent)
    : QObject(parent)
{
}

void TFieldEntryWatch::Watch(QLineEdit *field)
{
    field->installEventFilter(this);
}

bool TFieldEntryWatch::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::FocusIn)
        return false;
    auto *field = qobject_cast<QLineEdit *>(watched);
    const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
    const bool byThePerson = reason == Qt::MouseFocusReason || reason == Qt::TabFocusReason
                             || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason;
    if (field && byThePerson && !field->isReadOnly() && !field->text().isEmpty())
        emit Entered();
    // Returning false lets every event, focus-in included, reach the field as usual.
    return false;
}
