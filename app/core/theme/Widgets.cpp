#include "core/theme/Widgets.h"

#include "core/theme/AppTheme.h"

#include <QAccessible>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace Widgets {

QPushButton* button(const QString& objectName, const QString& text, ButtonRole role, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(objectName);
    b->setAccessibleName(text);
    switch (role) {
    case ButtonRole::Filled:
        AppTheme::makeFilled(b);
        break;
    case ButtonRole::Outlined:
        AppTheme::makeOutlined(b);
        break;
    case ButtonRole::Text:
        AppTheme::makeText(b);
        break;
    case ButtonRole::Compact:
        AppTheme::compactButton(b);
        break;
    }
    return b;
}

QPushButton* chip(const QString& objectName, const QString& text, QWidget* parent) {
    auto* c = new QPushButton(text, parent);
    c->setObjectName(objectName);
    c->setAccessibleName(text);
    c->setCheckable(true);
    c->setProperty("role", QStringLiteral("chip"));
    c->setCursor(Qt::PointingHandCursor);
    return c;
}

void setButtonText(QPushButton* button, const QString& text) {
    button->setText(text);
    button->setAccessibleName(text);
}

QLabel* label(const QString& text, const QString& role, const QString& objectName, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(objectName);
    l->setProperty("role", role);
    l->setWordWrap(true);
    l->setAccessibleName(text);
    return l;
}

QLabel* heading(const QString& text, const QString& objectName, QWidget* parent) {
    QLabel* l = label(text, QStringLiteral("title"), objectName, parent);
    l->setAccessibleDescription(QStringLiteral("Heading"));
    return l;
}

QWidget* loadFailure(const QString& text, const QString& objectName, std::function<void()> retry,
                     QWidget* parent) {
    auto* holder = new QWidget(parent);
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(label(text, QStringLiteral("body"), objectName, holder));
    auto* again =
        button(QStringLiteral("retryButton"), QStringLiteral("Try again"), ButtonRole::Text, holder);
    QObject::connect(again, &QPushButton::clicked, holder, [retry = std::move(retry)] { retry(); });
    column->addWidget(again, 0, Qt::AlignLeft);
    return holder;
}

void clearLayout(QLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->setParent(nullptr);
            w->deleteLater();
        } else if (QLayout* inner = item->layout()) {
            clearLayout(inner);
        }
        delete item;
    }
}

void setLabelText(QLabel* label, const QString& text) {
    label->setText(text);
    label->setAccessibleName(text);
}

void announce(QWidget* widget) {
    QAccessibleEvent event(widget, QAccessible::Alert);
    QAccessible::updateAccessibility(&event);
}

} // namespace Widgets
