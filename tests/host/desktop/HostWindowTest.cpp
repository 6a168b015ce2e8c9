/*
 * Checks the host window's starting title, position and size, that it starts hidden, that its
 * content area keeps filling the window through a resize, and that bringToFront shows a hidden
 * window.
 */
#include "host/HostWindow.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

TEST(HostWindow, IsTitledPanelwiseAt10x10With1280x720) {
    host::HostWindow window;
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Panelwise"));
    EXPECT_EQ(window.pos(), QPoint(10, 10));
    EXPECT_EQ(window.size(), QSize(1280, 720));
    EXPECT_FALSE(window.isVisible()); // shown only once the module has put up a page
}

TEST(HostWindow, ContentAreaFillsTheWindow) {
    host::HostWindow window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(window.contentArea()->parentWidget(), &window);
    EXPECT_EQ(window.contentArea()->geometry(), window.rect());
    window.resize(900, 600);
    // The resize is applied through events, so they are processed before the geometry is compared.
    QCoreApplication::processEvents();
    EXPECT_EQ(window.contentArea()->geometry(), window.rect());
}

TEST(HostWindow, BringToFrontShowsAHiddenWindow) {
    host::HostWindow window;
    window.bringToFront();
    EXPECT_TRUE(window.isVisible());
}

} // namespace
