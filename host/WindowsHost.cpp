#include "host/WindowsHost.h"

#include <QWidget>

#ifdef Q_OS_WIN
#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QPointer>
#include <cstdio>
#include <dwmapi.h>
#include <iostream>
#include <windows.h>
#endif

namespace host {

namespace {

constexpr std::size_t kLongestArgument = 32767;

bool isHighSurrogate(char16_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}
bool isLowSurrogate(char16_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

void appendUtf8(std::string& out, char32_t codePoint) {
    if (codePoint < 0x80) {
        out += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        out += static_cast<char>(0xC0 | (codePoint >> 6));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        out += static_cast<char>(0xE0 | (codePoint >> 12));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (codePoint >> 18));
        out += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
}

} // namespace

std::string utf8FromUtf16(const char16_t* text) {
    if (!text)
        return {};
    std::size_t length = 0;
    while (length < kLongestArgument && text[length] != u'\0')
        ++length;

    std::string out;
    out.reserve(length * 3);
    for (std::size_t i = 0; i < length; ++i) {
        const char16_t unit = text[i];
        if (isHighSurrogate(unit)) {
            // A pair cut by the length limit is as invalid as any other lone half.
            if (i + 1 >= length || !isLowSurrogate(text[i + 1]))
                return {};
            const char32_t codePoint =
                0x10000 + ((char32_t(unit) - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00);
            appendUtf8(out, codePoint);
            ++i;
        } else if (isLowSurrogate(unit)) {
            return {};
        } else {
            appendUtf8(out, unit);
        }
    }
    return out;
}

QRect scaledRect(QPoint origin, QSize size, int dpi) {
    // Whole-number arithmetic truncates exactly where a floating scale could round 14.999… down.
    const auto scale = [dpi](int value) { return static_cast<int>(static_cast<qint64>(value) * dpi / 96); };
    return QRect(scale(origin.x()), scale(origin.y()), scale(size.width()), scale(size.height()));
}

std::optional<bool> darkTitleBarFor(std::optional<quint32> appsUseLightTheme) {
    if (!appsUseLightTheme)
        return std::nullopt;
    return *appsUseLightTheme == 0;
}

#ifdef Q_OS_WIN

namespace {

std::optional<quint32> readAppsUseLightTheme() {
    DWORD value = 0;
    DWORD size = sizeof(value);
    const LSTATUS status =
        RegGetValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
                     L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &value, &size);
    if (status != ERROR_SUCCESS)
        return std::nullopt;
    return static_cast<quint32>(value);
}

void applyTitleBarTheme(HWND window) {
    const std::optional<bool> dark = darkTitleBarFor(readAppsUseLightTheme());
    if (!dark)
        return;
    // Attribute 20 is the immersive dark mode of Windows 10 20H1 and later; older SDKs lack the name.
    constexpr DWORD kImmersiveDarkMode = 20;
    const BOOL value = *dark ? TRUE : FALSE;
    DwmSetWindowAttribute(window, kImmersiveDarkMode, &value, sizeof(value));
}

// Reapplies the theme when the user switches between light and dark app mode.
// A child of the window, so it stops filtering when the window goes.
class TitleBarThemeFilter : public QObject, public QAbstractNativeEventFilter {
  public:
    explicit TitleBarThemeFilter(QWidget* window) : QObject(window), window_(window) {
        QCoreApplication::instance()->installNativeEventFilter(this);
    }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
        if (eventType != "windows_generic_MSG" || !window_)
            return false;
        const MSG* msg = static_cast<const MSG*>(message);
        const HWND hwnd = reinterpret_cast<HWND>(window_->internalWinId());
        if (msg->hwnd != hwnd)
            return false;
        // Older SDK headers lack the colourisation message's name.
        constexpr UINT kColourisationChanged = 0x0320; // WM_DWMCOLORIZATIONCOLORCHANGED
        const bool themeChanged =
            msg->message == kColourisationChanged ||
            (msg->message == WM_SETTINGCHANGE && msg->lParam &&
             lstrcmpW(reinterpret_cast<LPCWSTR>(msg->lParam), L"ImmersiveColorSet") == 0);
        if (themeChanged)
            applyTitleBarTheme(hwnd);
        return false; // Qt still handles the message.
    }

  private:
    QPointer<QWidget> window_;
};

} // namespace

WindowsSession::WindowsSession() {
    if (!AttachConsole(ATTACH_PARENT_PROCESS) && IsDebuggerPresent() && AllocConsole()) {
        FILE* stream = nullptr;
        freopen_s(&stream, "CONOUT$", "w", stdout);
        freopen_s(&stream, "CONOUT$", "w", stderr);
        std::ios::sync_with_stdio();
    }
    comInitialised_ = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
}

WindowsSession::~WindowsSession() {
    if (comInitialised_)
        CoUninitialize();
}

void followTitleBarTheme(QWidget* window) {
    applyTitleBarTheme(reinterpret_cast<HWND>(window->winId()));
    new TitleBarThemeFilter(window);
}

#else

WindowsSession::WindowsSession() = default;
WindowsSession::~WindowsSession() = default;

void followTitleBarTheme(QWidget*) {}

#endif

} // namespace host
