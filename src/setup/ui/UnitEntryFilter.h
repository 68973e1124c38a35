#pragma once

#include <QObject>

class QLineEdit;

// Keyboard entry of thickness fields: only keys that fit a number with a
// unit reach the field, a unit is completed from its first letters, and
// Enter leaves the field (which applies the value). One filter may serve
// several fields (installEventFilter).
class TUnitEntryFilter : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Filters the keys of field with a filter of its own.
    static void Install(QLineEdit *field);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
