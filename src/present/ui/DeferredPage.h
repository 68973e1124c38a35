#pragma once

#include <QWidget>

#include <functional>

// A page whose content is built the first time it is shown, so that the
// charts of a million readings cost nothing on the tabs nobody opens.
class TDeferredPage : public QWidget
{
    Q_OBJECT

public:
    using TBuild = std::function<QWidget *(QWidget *parent)>;

    explicit TDeferredPage(TBuild build, QWidget *parent = nullptr);

    // Null until the page was first shown.
    QWidget *Content() const { return FContent; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    TBuild FBuild;
    QWidget *FContent = nullptr;
};
