#include "ModelServerTest.h"

#include "bank/StableId.h"

std::string questionIdOf(const std::string& code) {
    return panelwise::bank::stableId("question", code);
}

nlohmann::json goodAssessment() {
    return {{"score", 3.8},
            {"strengths", {"You moved him to a quiet space and slowed down."}},
            {"weaknesses", {"Say what the distress did to his care before you acted."}},
            {"missing_elements", {"Uses professional interpreters rather than family"}},
            {"improved_answer", std::string(kQuietAnswer) + " [Your own facts: what you learned.]"}};
}
