#pragma once

#include "bank/Question.h"
#include "bank/Topic.h"

#include <string>
#include <vector>

namespace panelwise::bank {

// One numbered interview category of one pathway, as one content file holds it.
struct Category {
    std::string pathway;
    int number = 0;
    std::string code;
    std::string name;
    int emphasis = 0;
    std::string expectation;
    std::vector<Topic> topics;
    std::vector<Question> questions;
    std::string file; // relative to the content folder
};

} // namespace panelwise::bank
