#pragma once
#include "cv/CvText.h"

#include <chrono>
#include <string>
#include <vector>

namespace cv {

// The program that turns an old Word (DOC) file into text, and how long it may take.
struct DocConverter {
    // Run directly, never through a shell; the file's path is its last argument.
    std::string program = "/usr/bin/antiword";
    std::vector<std::string> arguments = {"-m", "UTF-8.txt", "-w", "0"};
    std::chrono::milliseconds timeLimit{15000};
    std::size_t maxOutputBytes = 4 * 1024 * 1024;
};

// The lines of a DOC file as the converter reads it. The file goes to a private temporary folder
// that is removed afterwards; a converter that runs too long is killed. Throws
// ExtractError("unreadable_file") when the converter refuses the file, "conversion_timed_out"
// when it is killed, and "converter_missing" when it cannot be started.
std::vector<DocLine> readDoc(const std::string& bytes, const DocConverter& converter = {});

} // namespace cv
