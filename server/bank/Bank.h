#pragma once

#include "bank/Category.h"
#include "bank/Pathway.h"
#include "bank/Specialty.h"

#include <string>
#include <vector>

namespace panelwise::bank {

// The whole question bank as the content folder holds it; categories are in pathway order, then
// by number.
struct Bank {
    std::vector<Pathway> pathways;
    std::vector<Specialty> specialties;
    std::vector<Category> categories;
    std::string referenceFile = "reference.yaml";
};

} // namespace panelwise::bank
