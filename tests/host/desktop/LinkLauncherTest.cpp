/*
 * Checks that DesktopLinkLauncher passes an address to its injected opener only when it is an
 * http, https or mailto address with a host or recipient. For those addresses, open yields the
 * opener's answer; for every other address it yields false. Each case records what reached the
 * opener, so an address the launcher refused can be told apart from one the opener declined.
 */
#include "host/plugins/DesktopLinkLauncher.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

struct LinkCase {
    const char* name;
    QString address;
    // What the fake opener returns. It only matters once the address is handed on: in
    // nothing_took_it a valid https address still yields false.
    bool openerAnswer;
    // Whether the launcher should call the opener at all. Every case with another scheme, a
    // relative path, no host or no mail address expects false.
    bool handedOn;
    bool opened;
};

class LinkLauncher : public ::testing::TestWithParam<LinkCase> {};

TEST_P(LinkLauncher, OpensOnlyWebAndMailAddresses) {
    const LinkCase& c = GetParam();
    QList<QUrl> handed;
    // Records each URL it is given, standing in for the desktop's own URL handler.
    host::DesktopLinkLauncher launcher([&](const QUrl& url) {
        handed << url;
        return c.openerAnswer;
    });
    const QUrl url(c.address);
    EXPECT_EQ(test::await(launcher.open(url)), c.opened);
    // A refused address must reach the opener zero times and an accepted one exactly once,
    // unchanged.
    EXPECT_EQ(handed, c.handedOn ? QList<QUrl>{url} : QList<QUrl>{});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LinkLauncher,
    ::testing::Values(LinkCase{"https", QStringLiteral("https://www.nhs.uk/reading"), true, true, true},
                      LinkCase{"http", QStringLiteral("http://example.org"), true, true, true},
                      LinkCase{"mail", QStringLiteral("mailto:support@panelwise.local?subject=Help"), true,
                               true, true},
                      LinkCase{"upper_case_scheme", QStringLiteral("HTTPS://example.org"), true, true, true},
                      LinkCase{"nothing_took_it", QStringLiteral("https://example.org"), false, true, false},
                      LinkCase{"file", QStringLiteral("file:///etc/passwd"), true, false, false},
                      LinkCase{"script", QStringLiteral("javascript:alert(1)"), true, false, false},
                      LinkCase{"program_scheme", QStringLiteral("ms-msdt:/id"), true, false, false},
                      LinkCase{"relative", QStringLiteral("reading/list"), true, false, false},
                      LinkCase{"empty", QString(), true, false, false},
                      LinkCase{"web_without_host", QStringLiteral("https:///path"), true, false, false},
                      LinkCase{"mail_without_address", QStringLiteral("mailto:"), true, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
