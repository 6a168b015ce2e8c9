#pragma once
#include "cv/Sections.h"

#include <functional>
#include <string>
#include <vector>

class Clock;
class Database;

namespace cv {

struct WrittenQuestion {
    std::string question;
    std::string answerPlan;
};

// A panel's question about one confirmed profile item, phrased from what the item says rather
// than pasted into a fixed frame. `variant` picks between the section's question stems, so that
// several items of one section are not all asked the same way.
WrittenQuestion questionFromItem(Section section, const std::string& item, std::size_t variant = 0);
// A question about one of the candidate's accepted USPs, in its area (the USP's domain key).
WrittenQuestion questionFromUsp(const std::string& domain, const std::string& statement,
                                std::size_t variant = 0);

// One personal question to write: about a confirmed profile item, or about an accepted USP.
struct QuestionSource {
    bool fromUsp = false;
    Section section = Section::Other; // of the item
    std::string domain;               // of the USP
    std::string text;                 // the item or the USP statement
    std::size_t variant = 0;
};
// Writes one question per source, in the same order.
using QuestionWriter = std::function<std::vector<WrittenQuestion>(const std::vector<QuestionSource>&)>;

// Replaces the candidate's personal questions that are not tied to a job application by new
// ones, written from the confirmed profile items and the accepted USPs, each in a fitting
// category of the candidate's pathway, with an answer plan. Returns how many were written;
// throws ApiError "profile_not_confirmed" when nothing is confirmed or accepted.
// `write` (the rule-based questions above when empty) is called with the database free.
std::size_t buildPersonalQuestions(Database& db, const Clock& clock, const std::string& userId,
                                   const QuestionWriter& write = {});

} // namespace cv
