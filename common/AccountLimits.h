#pragma once

// Account rules that the app and panelwise-server both apply, kept in one place so that a form
// never accepts what the server refuses (or the other way round). Plain C++: the server has no Qt.
namespace panelwise {

// The shortest password either side accepts for a new account or a changed password.
inline constexpr int kMinimumPasswordLength = 10;

} // namespace panelwise
