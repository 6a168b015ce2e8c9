#pragma once
#include <string>
#include <string_view>

namespace writer {
// The text of one prompt of writer/prompts ("assess.v1"), built into the program. A changed
// prompt is a new file with the next version, so that what a stored result was asked stays known.
std::string_view prompt(const std::string& name);
} // namespace writer
