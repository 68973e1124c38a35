#include "present/ui/DeferredPage.h"

#include <QVBoxLayout>

TDeferredPage::TDeferredPage(TBuild build, QWidget *parent)
    : QWidget(parent)
    , FBuild(std::move(build))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

QWidget *TDeferredPage::Content()
{
    if (FBuild) {
        FContent = std::exchange(FBuild, nullptr)(this);
        layout()->addWidget(FContent);
        // A child added to a page already on screen stays hidden unless shown.
        FContent->show();
    }
    return FContent;
}

void TDeferredPage::showEvent(QShowEvent *event)
{
    Content();
    QWidget::showEvent(event);
}
