#include "UnitEntryFilter.h"

#include "store/batch/ThicknessUnits.h"

#include <QKeyEvent>
#include <QLineEdit>

bool TUnitEntryFilter::eventFilter(QObject *watched, QEvent *event)
{
    auto *edit = qobject_cast<QLineEdit *>(watched);
    if (!edit || event->type() != QEvent::KeyPress || edit->isReadOnly())
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        edit->nextInFocusChain()->setFocus(Qt::TabFocusReason);
        return true;
    }
    const QString text = key->text();
    // Navigation, deletion and shortcuts keep their usual meaning.
    if (text.size() != 1 || !text[0].isPrint() || key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        return false;
    const TUnitEntryResult result = ApplyUnitEntryKey(edit->text(), edit->cursorPosition(), text[0]);
    if (!result.Accepted)
        return true;
    if (edit->hasSelectedText())
        return false;   // typing over a selection replaces it as usual
    edit->setText(result.Text);
    edit->setCursorPosition(result.Caret);
    emit edit->textEdited(result.Text);
    return true;
}
