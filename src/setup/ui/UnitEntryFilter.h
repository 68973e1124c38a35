#pragma once

#include <QObject>

// Keyboard entry of thickness fields: drops keys that cannot belong to a
// value with a unit and completes the unit text (ApplyUnitEntryKey); Enter
// moves on to the next field. Install on QLineEdits.
class TUnitEntryFilter : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
