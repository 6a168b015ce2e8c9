/*
 * Tests the Windows host's helpers that need no Windows: converting UTF-16 command-line arguments
 * to UTF-8, scaling a window rectangle by DPI, and choosing a dark title bar from the
 * AppsUseLightTheme value. utf8FromUtf16 gives an empty string for null input and for any unpaired
 * surrogate. It also gives an empty string when its 32767-unit limit splits a surrogate pair. On
 * other systems, a WindowsSession and followTitleBarTheme must leave a widget exactly as it was.
 */
#include "host/WindowsHost.h"

#include <QWidget>
#include <gtest/gtest.h>

namespace {

struct Utf8Case {
    const char* name;
    // Kept as a null-terminated string because utf8FromUtf16 receives only a pointer and finds the
    // end itself.
    std::u16string input;
    std::string expected;
};

class Utf8FromUtf16 : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8FromUtf16, ConvertsOrGivesEmpty) {
    EXPECT_EQ(host::utf8FromUtf16(GetParam().input.c_str()), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Utf8FromUtf16,
    ::testing::Values(Utf8Case{"empty", u"", ""}, Utf8Case{"ascii", u"--verbose", "--verbose"},
                      Utf8Case{"two_byte", u"caf\u00e9", "caf\xc3\xa9"},
                      Utf8Case{"three_byte", u"\u20ac5",
                               "\xe2\x82\xac"
                               "5"},
                      Utf8Case{"surrogate_pair", u"\U0001F600", "\xf0\x9f\x98\x80"},
                      Utf8Case{"link", u"panelwise://login-callback?code=a1",
                               "panelwise://login-callback?code=a1"},
                      Utf8Case{"lone_high_at_end", std::u16string{u'a', char16_t(0xD83D)}, ""},
                      Utf8Case{"lone_high_before_text", std::u16string{char16_t(0xD83D), u'a'}, ""},
                      Utf8Case{"lone_low", std::u16string{u'a', char16_t(0xDE00), u'b'}, ""},
                      Utf8Case{"reversed_pair", std::u16string{char16_t(0xDE00), char16_t(0xD83D)}, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Utf8FromUtf16Limits, NullGivesEmpty) {
    EXPECT_EQ(host::utf8FromUtf16(nullptr), "");
}

// 40000 units of 'a' give 32767 bytes, so reading stops at that many units and the rest is
// ignored, not rejected.
TEST(Utf8FromUtf16Limits, ReadsAtMost32767Units) {
    const std::u16string longArgument(40000, u'a');
    EXPECT_EQ(host::utf8FromUtf16(longArgument.c_str()), std::string(32767, 'a'));
}

// 32766 units put the high surrogate at unit 32767, the last one read, with its low half beyond
// the limit. The argument then counts as malformed and becomes empty.
TEST(Utf8FromUtf16Limits, PairCutByTheLimitGivesEmpty) {
    std::u16string argument(32766, u'a');
    argument += u"\U0001F600";
    EXPECT_EQ(host::utf8FromUtf16(argument.c_str()), "");
}

// One unit shorter, the pair fills units 32766 and 32767 and fits. The result is 32765 bytes of
// 'a' plus the four-byte encoding.
TEST(Utf8FromUtf16Limits, PairEndingAtTheLimitIsKept) {
    std::u16string argument(32765, u'a');
    argument += u"\U0001F600";
    EXPECT_EQ(host::utf8FromUtf16(argument.c_str()), std::string(32765, 'a') + "\xf0\x9f\x98\x80");
}

struct ScaleCase {
    int dpi;
    QRect expected;
};

class ScaledRect : public ::testing::TestWithParam<ScaleCase> {};

// Position and size are multiplied by dpi / 96 and truncated. At 168 dpi, 10 × 1.75 = 17.5 becomes
// 17; at 100 dpi, 1280 × 100 / 96 = 1333.3 becomes 1333.
TEST_P(ScaledRect, ScalesAndTruncates) {
    EXPECT_EQ(host::scaledRect(QPoint(10, 10), QSize(1280, 720), GetParam().dpi), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, ScaledRect,
                         ::testing::Values(ScaleCase{96, QRect(10, 10, 1280, 720)},
                                           ScaleCase{120, QRect(12, 12, 1600, 900)},
                                           ScaleCase{144, QRect(15, 15, 1920, 1080)},
                                           ScaleCase{168, QRect(17, 17, 2240, 1260)}, // 17.5 truncated
                                           ScaleCase{192, QRect(20, 20, 2560, 1440)},
                                           ScaleCase{100, QRect(10, 10, 1333, 750)}), // 10.41, 1333.3, 750
                         [](const auto& info) { return "dpi_" + std::to_string(info.param.dpi); });

struct ThemeCase {
    std::optional<quint32> appsUseLightTheme;
    std::optional<bool> dark;
};

class DarkTitleBar : public ::testing::TestWithParam<ThemeCase> {};

// Only a stored 0 means dark. Any other value, 0xFFFFFFFF included, means light, and a missing
// value gives no answer at all.
TEST_P(DarkTitleBar, DarkExactlyWhenZero) {
    EXPECT_EQ(host::darkTitleBarFor(GetParam().appsUseLightTheme), GetParam().dark);
}

INSTANTIATE_TEST_SUITE_P(Cases, DarkTitleBar,
                         ::testing::Values(ThemeCase{std::nullopt, std::nullopt}, ThemeCase{0u, true},
                                           ThemeCase{1u, false}, ThemeCase{2u, false},
                                           ThemeCase{0xFFFFFFFFu, false}),
                         [](const auto& info) {
                             // Names each case after its value, or missing, so the test names stay
                             // unique and readable.
                             const auto& value = info.param.appsUseLightTheme;
                             return value ? "value_" + std::to_string(*value) : std::string("missing");
                         });

#ifndef Q_OS_WIN
TEST(WindowsSession, ElsewhereLeavesTheWindowAsItWas) {
    QWidget window;
    const qsizetype children = window.children().size();
    const QList<QByteArray> properties = window.dynamicPropertyNames();
    {
        // Scoped, so the session's destructor also runs before the checks below, which must find
        // nothing added.
        const host::WindowsSession session;
        host::followTitleBarTheme(&window);
    }
    EXPECT_EQ(window.children().size(), children);
    EXPECT_EQ(window.dynamicPropertyNames(), properties);
    // No native window is forced into being just to theme its title bar.
    EXPECT_FALSE(window.testAttribute(Qt::WA_WState_Created));
}
#endif

} // namespace
