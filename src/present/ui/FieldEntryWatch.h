#pragma once

#include <QObject>

class QLineEdit;

// Reports when the person enters a filled batch-information field: by
// mouse, Tab or a shortcut, not when the focus comes back from a message
// box or is put there by the program.
class TFieldEntryWatch : public QObject
{
    Q_OBJECT

public:
    explicit TFieldEntryWatch(QObject *parent = nullptr);

    void Watch(QLineEdit *field);

signals:
    void Entered();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
