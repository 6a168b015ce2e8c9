#include "core/ui/FormPage.h"

#include "core/router/Routes.h"
#include "core/theme/Icons.h"
#include "core/ui/Router.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidget>

namespace FormPage {

QWidget* backOrHome(Router& router, QWidget* parent) {
    auto* button = new QToolButton(parent);
    QPointer<Router> r(&router);
    if (router.canPop()) {
        button->setObjectName(QStringLiteral("backButton"));
        button->setIcon(Icons::back());
        button->setToolTip(QObject::tr("Back"));
        button->setAccessibleName(QObject::tr("Back"));
        QObject::connect(button, &QToolButton::clicked, button, [r] {
            if (r)
                r->pop();
        });
    } else {
        button->setObjectName(QStringLiteral("homeButton"));
        button->setIcon(Icons::home());
        button->setToolTip(QStringLiteral("Home"));
        button->setAccessibleName(QStringLiteral("Home"));
        QObject::connect(button, &QToolButton::clicked, button, [r] {
            if (r)
                r->go(Routes::dashboard);
        });
    }
    button->setIconSize(QSize(24, 24));
    return button;
}

QWidget* appBar(const QString& title, Router* router, QWidget* parent, QLabel** titleLabel) {
    auto* bar = new QWidget(parent);
    bar->setObjectName(QStringLiteral("appBar"));
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setFixedHeight(64);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 0, 16, 2);
    row->setSpacing(8);
    if (router)
        row->addWidget(backOrHome(*router, bar));
    auto* label = new QLabel(title, bar);
    label->setObjectName(QStringLiteral("appBarTitle"));
    label->setAccessibleName(title);
    row->addWidget(label, 1, Qt::AlignLeft | Qt::AlignVCenter);
    if (titleLabel)
        *titleLabel = label;
    return bar;
}

QBoxLayout* actionRow(QLabel* titleLabel) {
    auto* bar = qobject_cast<QBoxLayout*>(titleLabel->parentWidget()->layout());
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    bar->addLayout(row);
    return row;
}

void setLeading(QLabel* titleLabel, QWidget* leading) {
    auto* bar = qobject_cast<QBoxLayout*>(titleLabel->parentWidget()->layout());
    leading->setParent(titleLabel->parentWidget());
    bar->insertWidget(0, leading);
}

QLabel* build(QWidget* page, const QList<QWidget*>& children, const std::optional<QString>& title,
              Router* router, int maxWidth) {
    QLabel* titleLabel = nullptr;
    page->setProperty("page", true);
    page->setAttribute(Qt::WA_StyledBackground);
    auto* outer = new QVBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    if (title)
        outer->addWidget(appBar(*title, router, page, &titleLabel));

    auto* scroll = new QScrollArea(page);
    scroll->setObjectName(QStringLiteral("formScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* body = new QWidget;
    auto* centring = new QHBoxLayout(body);
    centring->setContentsMargins(24, 24, 24, 24);
    auto* column = new QWidget(body);
    column->setObjectName(QStringLiteral("formColumn"));
    column->setMaximumWidth(maxWidth);
    auto* stack = new QVBoxLayout(column);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(16);
    stack->addStretch(1);
    for (QWidget* child : children)
        stack->addWidget(child);
    stack->addStretch(1);
    centring->addStretch(1);
    centring->addWidget(column, 100);
    centring->addStretch(1);
    scroll->setWidget(body);
    outer->addWidget(scroll, 1);
    return titleLabel;
}

} // namespace FormPage
