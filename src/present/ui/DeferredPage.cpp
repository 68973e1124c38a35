#include "present/ui/DeferredPage.h"

#include <QVBoxLayout>

TDeferredPage::TDeferredPage(TBuild build, QWidget *parent)
    : QWidget(parent)
    , FBuild(std::move(build))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

// The content gets its size before it is shown, so a chart lays out its
// plot for the page and not for a default size.
void TDeferredPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (FContent || !FBuild)
        return;
    FContent = FBuild(this);
    FBuild = nullptr;
    layout()->addWidget(FContent);
    layout()->activate();
    FContent->show();
}
