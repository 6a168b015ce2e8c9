#pragma once

#include "platform/AppLinks.h"

#include <QObject>
#include <QStringList>

class QLocalServer;
class QLocalSocket;

namespace host {

// Incoming application links, with one running instance per user. The first launch listens on
// a local socket; a later launch hands its link (or just a request to come to the front) to the
// running instance and exits. A local socket is outside input: only a short, well-formed link
// of the app's own scheme is ever handed to the app.
class SingleInstanceAppLinks : public QObject, public platform::AppLinks {
    Q_OBJECT
  public:
    // The longest message (a link and its line end) a running instance accepts.
    static constexpr qsizetype kLongestMessage = 4096;

    enum class Role {
        First,     // this process receives links and shows the window
        Forwarded, // a running instance took the link; this process should exit
    };

    // The socket of the current user: in the per-user runtime folder where there is one.
    static QString defaultServerName();
    // Whether `text` is a link of the app's scheme that is safe to hand to the app.
    static bool isAppLink(const QString& text, const QString& scheme);
    // The first of `arguments` (program path already dropped) that is a link of the app's scheme.
    static std::optional<QString> launchLinkIn(const QStringList& arguments, const QString& scheme);

    SingleInstanceAppLinks(QString serverName, QString scheme, std::optional<QString> launchLink,
                           QObject* parent = nullptr);
    ~SingleInstanceAppLinks() override;

    // Hands this launch to a running instance if there is one, and otherwise starts listening.
    // Call once, before the event loop runs.
    Role claim();

    // Called whenever a later launch asks this instance to come to the front.
    void setActivationHandler(std::function<void()> handler);

    std::optional<QString> launchLink() const override;
    // Links that arrived before a handler was set are handed to it at once, in order.
    void setLinkHandler(std::function<void(const QString&)> handler) override;

  private:
    bool forward();
    void listen();
    void accept(QLocalSocket* socket);
    void receive(const QByteArray& line);

    QString serverName_;
    QString scheme_;
    std::optional<QString> launchLink_;
    QLocalServer* server_ = nullptr;
    std::function<void()> activationHandler_;
    std::function<void(const QString&)> linkHandler_;
    QStringList pendingLinks_;
};

} // namespace host
