#pragma once

#include "core/theme/Card.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStringList>
#include <QTextEdit>

namespace test {

// Every control a user can press or type into, on the page shown, that a screen reader could
// not name.
inline QStringList unnamedControls(QWidget* page, int* checked = nullptr) {
    QStringList unnamed;
    int count = 0;
    // A control added to a page that is already shown stays hidden until a later pass of the event loop
    // shows it; only a control hidden on purpose (by itself or an ancestor) is left out.
    const auto shown = [page](QWidget* control) {
        for (QWidget* w = control; w && w != page; w = w->parentWidget())
            if (w->isHidden() && w->testAttribute(Qt::WA_WState_ExplicitShowHide))
                return false;
        return true;
    };
    const auto check = [&](QWidget* control) {
        if (!shown(control))
            return;
        ++count;
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
        const QString name = accessible ? accessible->text(QAccessible::Name).trimmed() : QString();
        if (name.isEmpty())
            unnamed << QStringLiteral("%1 (%2)").arg(control->objectName(),
                                                     QString::fromLatin1(control->metaObject()->className()));
    };
    for (auto* w : page->findChildren<QAbstractButton*>())
        check(w);
    for (auto* w : page->findChildren<QLineEdit*>())
        check(w);
    for (auto* w : page->findChildren<QPlainTextEdit*>())
        check(w);
    for (auto* w : page->findChildren<QTextEdit*>())
        check(w);
    for (auto* w : page->findChildren<QComboBox*>())
        check(w);
    for (auto* w : page->findChildren<Card*>())
        if (w->focusPolicy() != Qt::NoFocus) // a card that can be pressed
            check(w);
    if (checked)
        *checked = count;
    return unnamed;
}

} // namespace test
