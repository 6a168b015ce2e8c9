#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QtGlobal>
#include <optional>
#include <string>

class QWidget;

// The parts of the host that only Windows needs. Their pure helpers build everywhere so that
// they are tested on every platform; the rest does nothing outside Windows.
namespace host {

// The UTF-8 form of one NUL-terminated UTF-16 argument. Null gives an empty text; at most
// 32767 units are read (the longest Windows command line); text that is not valid UTF-16,
// such as a lone surrogate, gives an empty text rather than a guessed replacement.
std::string utf8FromUtf16(const char16_t* text);

// A rectangle given in logical pixels, in device pixels at `dpi` (96 is 100 %), each value
// truncated to a whole pixel.
QRect scaledRect(QPoint origin, QSize size, int dpi);

// Whether the title bar should be dark for the per-user `AppsUseLightTheme` value, or no
// answer (leave the title bar alone) when the value could not be read.
std::optional<bool> darkTitleBarFor(std::optional<quint32> appsUseLightTheme);

// Process-wide Windows set-up for the life of the program: attaches the parent's console (or
// opens one under a debugger) and initialises COM for the main thread; undoes COM when it goes.
class WindowsSession {
  public:
    WindowsSession();
    ~WindowsSession();
    WindowsSession(const WindowsSession&) = delete;
    WindowsSession& operator=(const WindowsSession&) = delete;

  private:
    bool comInitialised_ = false;
};

// Follows the user's light or dark app mode in `window`'s title bar, now and whenever Windows
// reports a colour or theme change, for as long as the window lives.
void followTitleBarTheme(QWidget* window);

} // namespace host
