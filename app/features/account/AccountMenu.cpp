#include "features/account/AccountMenu.h"

#include "core/config/AppSettings.h"
#include "core/container/Container.h"
#include "core/router/Routes.h"
#include "core/theme/DialogService.h"
#include "core/theme/Icons.h"
#include "core/theme/MessageBar.h"
#include "core/ui/Router.h"
#include "data/AuthRepository.h"
#include "data/providers/AuthProviders.h"
#include "data/providers/CoreProviders.h"
#include "features/account/DeleteAccountDialog.h"
#include "platform/PluginRegistry.h"

#include <QMenu>
#include <QPointer>
#include <QUrl>
#include <QUrlQuery>

namespace {

QCoro::Task<void> mailSupport(QPointer<QWidget> context, platform::LinkLauncher* launcher, QUrl link,
                              QString address) {
    bool opened = false;
    try {
        if (launcher)
            opened = co_await launcher->open(link);
    } catch (...) {
        opened = false;
    }
    if (!opened && context)
        showError(context, QStringLiteral("Email us at ") + address);
}

// Not awaited and never reported: the gate moves the user on when the session ends.
QCoro::Task<void> signOutQuietly(std::shared_ptr<AuthRepository> auth) {
    try {
        co_await auth->signOut();
    } catch (...) {
    }
}

QCoro::Task<void> openDeleteDialog(std::shared_ptr<DialogService> dialogs, DeleteAccountDialog* dialog) {
    co_await dialogs->run(dialog);
}

} // namespace

AccountMenu::AccountMenu(Router& router, Container& container, QWidget* parent)
    : QToolButton(parent), m_router(router), m_container(container), m_menu(new QMenu(this)) {
    setObjectName(QStringLiteral("accountMenuButton"));
    setIcon(Icons::account());
    setIconSize(QSize(28, 28));
    setToolTip(QStringLiteral("Account"));
    setAccessibleName(QStringLiteral("Account"));

    m_menu->setObjectName(QStringLiteral("accountMenu"));
    auto add = [this](const QString& value, const QString& label, void (AccountMenu::*slot)()) {
        QAction* action = m_menu->addAction(label);
        action->setObjectName(value);
        action->setData(value);
        connect(action, &QAction::triggered, this, slot);
    };
    add(QStringLiteral("privacy"), QStringLiteral("Privacy notice"), &AccountMenu::openPrivacy);
    add(QStringLiteral("support"), QStringLiteral("Contact support"), &AccountMenu::writeToSupport);
    m_menu->addSeparator();
    add(QStringLiteral("sign_out"), QStringLiteral("Sign out"), &AccountMenu::signOut);
    add(QStringLiteral("delete"), QStringLiteral("Delete account"), &AccountMenu::deleteAccount);

    connect(this, &QToolButton::clicked, this, &AccountMenu::openMenu);
}

QUrl AccountMenu::supportMailLink(const QString& address) {
    QUrl link;
    link.setScheme(QStringLiteral("mailto"));
    link.setPath(address);
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("subject"), QStringLiteral("Panelwise support"));
    link.setQuery(query);
    return link;
}

void AccountMenu::openMenu() {
    // popup(), not exec(): the menu must not run an event loop of its own.
    const QPoint below = mapToGlobal(QPoint(width() - m_menu->sizeHint().width(), height()));
    m_menu->popup(below);
}

void AccountMenu::openPrivacy() {
    m_router.push(Routes::privacy);
}

void AccountMenu::writeToSupport() {
    const QString address = AppSettings::supportEmail();
    const auto platform = m_container.read(platformProvider);
    platform::LinkLauncher* launcher = platform->plugins ? platform->plugins->linkLauncher : nullptr;
    mailSupport(QPointer<QWidget>(this), launcher, supportMailLink(address), address);
}

void AccountMenu::signOut() {
    signOutQuietly(m_container.read(authRepositoryProvider));
}

void AccountMenu::deleteAccount() {
    std::shared_ptr<AuthRepository> auth = m_container.read(authRepositoryProvider);
    // The button carries the dialog, so the dialog goes with the page the button sits on.
    auto* dialog = new DeleteAccountDialog([auth] { return auth->deleteAccount(); }, this);
    openDeleteDialog(m_container.read(dialogServiceProvider), dialog);
}
