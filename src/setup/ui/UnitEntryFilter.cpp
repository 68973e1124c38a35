/*
 * Catches key presses on a line edit that is not read-only and passes each printable character,
 * and Enter, through ApplyUnitEntryKey. The result either moves the focus on or replaces the
 * field's text and caret.
 */
#include "setup/ui/UnitEntryFilter.h"

#include "store/batch/ThicknessUnits.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>

void TUnitEntryFilter::Install(QLineEdit *field)
{
    // The filter is parented to the field, so it is deleted along with it.
    field->installEventFilter(new TUnitEntryFilter(field));
}

bool TUnitEntryFilter::eventFilter(QObject *watched, QEvent *event)
{
    auto *field = qobject_cast<QLineEdit *>(watched);
    if (!field || event->type() != QEvent::KeyPress || field->isReadOnly())
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    const QString typed = key->text();
    // Editing keys, shortcuts and everything without a character pass.
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    // Keys with Control or Alt, and keys that give no single printable character, are not filtered
    // and reach the field as usual.
    if (!enter && (typed.size() != 1 || !typed.at(0).isPrint()
                   || (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))))
        return false;
    // Any selected text is removed first, so the typed key replaces the selection just as normal
    // typing would.
    if (field->hasSelectedText())
        field->del();
    const TUnitEntryResult result =
        ApplyUnitEntryKey(field->text(), field->cursorPosition(), enter ? QLatin1Char('\r') : typed.at(0));
    if (result.MoveFocus) {
        // A synthetic Tab press moves the focus on, as if the person had pressed Tab.
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QCoreApplication::sendEvent(field, &tab);
        return true;
    }
    if (result.Accepted) {
        field->setText(result.Text);
        field->setCursorPosition(result.Caret);
        // setText does not emit textEdited, so it is emitted here to let listeners react as they
        // would to typing.
        emit field->textEdited(result.Text);
    }
    // A key that ApplyUnitEntryKey refuses is also swallowed, so it never reaches the field.
    return true;
}
