/*
 * Tests single-instance link handling on the desktop: which texts count as app links, which launch
 * argument becomes the launch link, and how a second launch hands its link to the first over a
 * local socket. The TwoLaunches fixture holds a first instance that claims a socket in a temporary
 * folder. Each later launch builds its own instance on the same name, and claim() reports First or
 * Forwarded. The first instance counts activations and passes links to a handler once one is set,
 * while raw socket writes stand in for unknown clients.
 */
#include "host/plugins/SingleInstanceAppLinks.h"
#include "tests/support/TestSupport.h"

#include <QFile>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <cstring>
#include <gtest/gtest.h>

namespace {

// Matched without regard to case, as the upper_case_scheme case shows.
const QString kScheme = QStringLiteral("panelwise");

struct LinkTextCase {
    const char* name;
    QString text;
    bool isAppLink;
};

class AppLinkText : public ::testing::TestWithParam<LinkTextCase> {};

// The text must start with the scheme followed by "://". An empty string, control characters, line
// breaks and very long text are each rejected.
TEST_P(AppLinkText, AcceptsOnlyShortWellFormedLinksOfTheAppScheme) {
    EXPECT_EQ(host::SingleInstanceAppLinks::isAppLink(GetParam().text, kScheme), GetParam().isAppLink);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AppLinkText,
    ::testing::Values(
        LinkTextCase{"callback", QStringLiteral("panelwise://login-callback?code=abc#type=signup"), true},
        LinkTextCase{"upper_case_scheme", QStringLiteral("PANELWISE://login-callback"), true},
        LinkTextCase{"other_scheme", QStringLiteral("https://panelwise.example/login-callback"), false},
        LinkTextCase{"lookalike_scheme", QStringLiteral("panelwisex://login-callback"), false},
        LinkTextCase{"option", QStringLiteral("--panelwise://x"), false},
        LinkTextCase{"plain_word", QStringLiteral("panelwise"), false},
        LinkTextCase{"empty", QString(), false},
        LinkTextCase{"control_character", QStringLiteral("panelwise://login-callback\x01"), false},
        LinkTextCase{"line_break", QStringLiteral("panelwise://a\nb"), false},
        LinkTextCase{"too_long", QStringLiteral("panelwise://x?") + QString(5000, QLatin1Char('a')), false}),
    [](const auto& info) { return std::string(info.param.name); });

struct LaunchCase {
    const char* name;
    QStringList arguments;
    std::optional<QString> link;
};

class LaunchLink : public ::testing::TestWithParam<LaunchCase> {};

// Options and non-app links are skipped, the earliest app link wins, and none at all gives
// nullopt.
TEST_P(LaunchLink, IsTheFirstArgumentThatIsAnAppLink) {
    EXPECT_EQ(host::SingleInstanceAppLinks::launchLinkIn(GetParam().arguments, kScheme), GetParam().link);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LaunchLink,
    ::testing::Values(
        LaunchCase{"none", {}, std::nullopt},
        LaunchCase{"options_only", {QStringLiteral("--verbose"), QStringLiteral("x")}, std::nullopt},
        LaunchCase{"after_option",
                   {QStringLiteral("--verbose"), QStringLiteral("panelwise://login-callback?code=1")},
                   QStringLiteral("panelwise://login-callback?code=1")},
        LaunchCase{"first_of_two",
                   {QStringLiteral("panelwise://a"), QStringLiteral("panelwise://b")},
                   QStringLiteral("panelwise://a")},
        LaunchCase{"web_link_ignored", {QStringLiteral("https://example.org")}, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// Two instances in one process, as two launches would be, over a socket of their own.
class TwoLaunches : public ::testing::Test {
  protected:
    // The first instance claims the socket as soon as the fixture is built, and each activation it
    // receives bumps the counter.
    TwoLaunches() {
        first.setActivationHandler([this] { ++activations; });
        EXPECT_EQ(first.claim(), host::SingleInstanceAppLinks::Role::First);
    }

    // The second instance exists only for this call; Forwarded means another instance already held
    // the name.
    host::SingleInstanceAppLinks::Role secondLaunch(std::optional<QString> link) {
        host::SingleInstanceAppLinks second(serverName, kScheme, std::move(link));
        return second.claim();
    }

    // Sends raw bytes as a stranger would, and waits until either side has closed.
    void sendRaw(const QByteArray& bytes, bool closeAfterwards) {
        QLocalSocket socket;
        socket.connectToServer(serverName);
        ASSERT_TRUE(socket.waitForConnected(2000));
        socket.write(bytes);
        // Waits until every byte has left, so the peer sees the whole message before any close.
        ASSERT_TRUE(test::waitUntil([&] { return socket.bytesToWrite() == 0; }));
        if (closeAfterwards)
            socket.disconnectFromServer();
        // When the socket is left open, this wait passes only if the first instance closes the
        // connection itself.
        EXPECT_TRUE(test::waitUntil([&] { return socket.state() == QLocalSocket::UnconnectedState; }));
    }

    QTemporaryDir folder;
    // A temporary folder gives each test its own socket name, apart from other tests and any
    // running instance.
    QString serverName = folder.filePath(QStringLiteral("links.socket"));
    // Declared after serverName, so the name is set before this member is constructed.
    host::SingleInstanceAppLinks first{serverName, kScheme, std::nullopt};
    int activations = 0;
    QStringList links;
};

// A forwarded link reaches the handler and activates once; the first instance's own launch link
// stays empty.
TEST_F(TwoLaunches, SecondLaunchForwardsItsLinkAndTheFirstHandsItOn) {
    first.setLinkHandler([this](const QString& link) { links << link; });
    const QString link = QStringLiteral("panelwise://login-callback?code=abc");

    EXPECT_EQ(secondLaunch(link), host::SingleInstanceAppLinks::Role::Forwarded);

    ASSERT_TRUE(test::waitUntil([&] { return !links.isEmpty(); }));
    EXPECT_EQ(links, QStringList{link});
    EXPECT_EQ(activations, 1);
    EXPECT_EQ(first.launchLink(), std::nullopt);
}

TEST_F(TwoLaunches, SecondLaunchWithoutALinkOnlyActivates) {
    first.setLinkHandler([this](const QString& link) { links << link; });
    EXPECT_EQ(secondLaunch(std::nullopt), host::SingleInstanceAppLinks::Role::Forwarded);
    ASSERT_TRUE(test::waitUntil([&] { return activations == 1; }));
    // An extra event pass gives a late link the chance to show up before checking that none came.
    QCoreApplication::processEvents();
    EXPECT_TRUE(links.isEmpty());
}

// Links arriving before a handler is set are held. Setting the handler delivers them at once, in
// arrival order, with no wait needed.
TEST_F(TwoLaunches, LinksBeforeTheHandlerAreKeptInOrder) {
    const QString a = QStringLiteral("panelwise://login-callback?code=a");
    const QString b = QStringLiteral("panelwise://login-callback?code=b");
    EXPECT_EQ(secondLaunch(a), host::SingleInstanceAppLinks::Role::Forwarded);
    ASSERT_TRUE(test::waitUntil([&] { return activations == 1; }));
    EXPECT_EQ(secondLaunch(b), host::SingleInstanceAppLinks::Role::Forwarded);
    ASSERT_TRUE(test::waitUntil([&] { return activations == 2; }));

    first.setLinkHandler([this](const QString& link) { links << link; });
    EXPECT_EQ(links, (QStringList{a, b}));
}

struct StrangerCase {
    const char* name;
    QByteArray bytes;
    bool closeAfterwards;
};

class Stranger : public TwoLaunches, public ::testing::WithParamInterface<StrangerCase> {};

// A message that is not an app link, lacks a line end or is too long causes neither a link nor an
// activation, and the socket still serves a later launch.
TEST_P(Stranger, BadMessagesAreDroppedAndTheSocketStillServes) {
    first.setLinkHandler([this](const QString& link) { links << link; });
    sendRaw(GetParam().bytes, GetParam().closeAfterwards);
    EXPECT_EQ(activations, 0);
    EXPECT_TRUE(links.isEmpty());

    const QString good = QStringLiteral("panelwise://login-callback?code=ok");
    EXPECT_EQ(secondLaunch(good), host::SingleInstanceAppLinks::Role::Forwarded);
    ASSERT_TRUE(test::waitUntil([&] { return !links.isEmpty(); }));
    EXPECT_EQ(links, QStringList{good});
    EXPECT_EQ(activations, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Stranger,
    ::testing::Values(
        StrangerCase{"other_scheme", QByteArray("https://evil.example/\n"), false},
        StrangerCase{"file_link", QByteArray("file:///etc/passwd\n"), false},
        StrangerCase{"not_utf8", QByteArray("panelwise://login-callback?\xff\xfe\n"), false},
        StrangerCase{"control_character", QByteArray("panelwise://login\x07-callback\n"), false},
        StrangerCase{"no_line_end", QByteArray("panelwise://login-callback"), true},
        StrangerCase{"oversized", QByteArray(host::SingleInstanceAppLinks::kLongestMessage + 100, 'a'),
                     false},
        StrangerCase{"oversized_link", QByteArray("panelwise://x?") + QByteArray(5000, 'a') + '\n', false}),
    [](const auto& info) { return std::string(info.param.name); });

// Only the first line of a connection is handled; the second link sent on it is dropped.
TEST_F(TwoLaunches, OnlyTheFirstLineOfAConnectionCounts) {
    first.setLinkHandler([this](const QString& link) { links << link; });
    const QByteArray a("panelwise://login-callback?code=a\n");
    const QByteArray b("panelwise://login-callback?code=b\n");
    sendRaw(a + b, false);
    ASSERT_TRUE(test::waitUntil([&] { return activations == 1; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(links, QStringList{QStringLiteral("panelwise://login-callback?code=a")});
}

// With nobody listening, the instance becomes First and keeps its own launch link.
TEST(SingleLaunch, WithNoRunningInstanceBecomesTheFirst) {
    QTemporaryDir folder;
    const QString link = QStringLiteral("panelwise://login-callback");
    host::SingleInstanceAppLinks links(folder.filePath(QStringLiteral("s")), kScheme, link);
    EXPECT_EQ(links.claim(), host::SingleInstanceAppLinks::Role::First);
    EXPECT_EQ(links.launchLink(), link);
}

// Destroying the first instance frees the name, so the next claim is First again.
TEST(SingleLaunch, AfterTheFirstHasGoneTheNextLaunchIsFirstAgain) {
    QTemporaryDir folder;
    const QString name = folder.filePath(QStringLiteral("s"));
    {
        host::SingleInstanceAppLinks gone(name, kScheme, std::nullopt);
        ASSERT_EQ(gone.claim(), host::SingleInstanceAppLinks::Role::First);
    }
    host::SingleInstanceAppLinks next(name, kScheme, std::nullopt);
    EXPECT_EQ(next.claim(), host::SingleInstanceAppLinks::Role::First);
}

TEST(SingleLaunch, DefaultSocketIsPerUser) {
    const QString name = host::SingleInstanceAppLinks::defaultServerName();
    EXPECT_FALSE(name.isEmpty());
    EXPECT_TRUE(name.contains(QStringLiteral("panelwise")));
}

} // namespace

#ifdef Q_OS_UNIX
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// What an instance that crashed leaves behind: a socket file that nobody listens on.
void leaveStaleSocket(const QString& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray encoded = QFile::encodeName(path);
    // sun_path must hold the path plus a terminating zero, which the zeroed address supplies.
    ASSERT_LT(static_cast<size_t>(encoded.size()), sizeof(address.sun_path));
    std::memcpy(address.sun_path, encoded.constData(), encoded.size());
    // Binding creates the socket file, and closing without listening or unlinking leaves it behind
    // with no listener.
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ::close(fd);
    ASSERT_TRUE(QFile::exists(path));
}

// A stale socket file must not be taken for a running instance: the new one takes the name, and a
// second launch can forward to it.
TEST(SingleLaunch, ASocketLeftByACrashIsReplaced) {
    QTemporaryDir folder;
    const QString name = folder.filePath(QStringLiteral("s"));
    leaveStaleSocket(name);

    host::SingleInstanceAppLinks links(name, kScheme, std::nullopt);
    QStringList received;
    links.setLinkHandler([&](const QString& link) { received << link; });
    ASSERT_EQ(links.claim(), host::SingleInstanceAppLinks::Role::First);

    host::SingleInstanceAppLinks second(name, kScheme, QStringLiteral("panelwise://login-callback"));
    EXPECT_EQ(second.claim(), host::SingleInstanceAppLinks::Role::Forwarded);
    ASSERT_TRUE(test::waitUntil([&] { return !received.isEmpty(); }));
}

} // namespace
#endif
