#pragma once

#include <QObject>

class QLineEdit;

// Keyboard entry of a thickness field: only keys that fit a number with a
// unit reach the field, a unit is completed from its first letters, and
// Enter leaves the field (which applies the value).
class TUnitEntryFilter : public QObject
{
    Q_OBJECT

public:
    // Filters the keys of field; the filter belongs to the field.
    static void Install(QLineEdit *field);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    using QObject::QObject;
};
