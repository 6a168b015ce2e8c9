#pragma once
#include "cv/CvText.h"

#include <string>
#include <vector>

namespace cv {

// The lines of a PDF in reading order, page by page. A page set in two columns (a side bar of
// contact details and skills beside the main text, say) is read column by column between the
// lines that span the page. Throws ExtractError("unreadable_file") for a file that is not a PDF,
// is damaged or needs a password.
std::vector<DocLine> readPdf(const std::string& bytes);

} // namespace cv
