#include "PracticeServerTest.h"

#include "bank/StableId.h"

std::string stableQuestionId(const std::string& code) {
    return panelwise::bank::stableId("question", code);
}
