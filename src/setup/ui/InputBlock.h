#pragma once

#include <QObject>

// Keeps the person's keyboard and mouse input away from every window of the
// program while an automatic parameter transfer runs, so no edit lands in
// the middle of it. Timers and the link keep running. Released on
// destruction in any case.
class TInputBlock : public QObject
{
    Q_OBJECT

public:
    explicit TInputBlock(QObject *parent = nullptr);
    ~TInputBlock() override;

    void SetBlocked(bool blocked);
    bool Blocked() const { return FBlocked; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool FBlocked = false;
};
