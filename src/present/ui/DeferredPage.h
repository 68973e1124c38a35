#pragma once

#include <QWidget>

#include <functional>

// A page whose content is built when it is first shown: a batch of a
// million readings paints its first page without building the grids and
// charts of the pages nobody looked at yet.
class TDeferredPage : public QWidget
{
    Q_OBJECT

public:
    using TBuild = std::function<QWidget *(QWidget *parent)>;

    explicit TDeferredPage(TBuild build, QWidget *parent = nullptr);

    // Builds the content now unless it is built; returns it.
    QWidget *Content();

protected:
    void showEvent(QShowEvent *event) override;

private:
    TBuild FBuild;
    QWidget *FContent = nullptr;
};
