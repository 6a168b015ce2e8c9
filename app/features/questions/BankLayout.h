#pragma once

class QLayout;

namespace BankLayout {
// The bank's column is wider than a form's.
constexpr int kMaxWidth = 820;
// Takes every widget a previous state put in `layout` out of the page, deleting it later (the
// event that got here may come from one of them).
void clear(QLayout* layout);
} // namespace BankLayout
