#pragma once

namespace BankLayout {
// The bank's column is wider than a form's.
constexpr int kMaxWidth = 820;
} // namespace BankLayout
