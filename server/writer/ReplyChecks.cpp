#include "writer/ReplyChecks.h"

#include "cv/ContactFilter.h"
#include "cv/CvText.h"
#include "practice/PatientIdentifiers.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

using nlohmann::json;

namespace writer::checks {

namespace {
constexpr std::size_t kMaxListEntries = 10;
constexpr std::size_t kMaxEntryCharacters = 400;
constexpr std::size_t kMaxImprovedExtra = 4000;
constexpr std::size_t kMaxStatementCharacters = 300;
constexpr std::size_t kMaxQuestionCharacters = 500;
constexpr std::size_t kMaxPlanCharacters = 1500;
constexpr std::size_t kMaxJobQuestions = 16;

// A text of `min`..`max` characters (after trimming) with nothing that identifies anyone.
std::optional<std::string> text(const json& value, std::size_t min, std::size_t max, int year) {
    if (!value.is_string())
        return std::nullopt;
    const std::string t = cv::text::squeeze(value.get<std::string>());
    if (t.size() < min || t.size() > max || !cleanText(t, year))
        return std::nullopt;
    return t;
}

// The same for a text of several lines (a numbered plan, paragraphs): each line squeezed, runs of
// empty lines kept as one.
std::optional<std::string> lines(const json& value, std::size_t min, std::size_t max, int year) {
    if (!value.is_string())
        return std::nullopt;
    std::string out;
    std::string line;
    bool gap = false;
    const std::string raw = value.get<std::string>() + "\n";
    for (char c : raw) {
        if (c != '\n') {
            line += c;
            continue;
        }
        line = cv::text::squeeze(line);
        if (line.empty())
            gap = !out.empty();
        else
            out += (out.empty() ? "" : gap ? "\n\n" : "\n") + line, gap = false;
        line.clear();
    }
    if (out.size() < min || out.size() > max || !cleanText(out, year))
        return std::nullopt;
    return out;
}

std::optional<std::vector<std::string>> texts(const json& value, int year) {
    if (!value.is_array() || value.size() > kMaxListEntries)
        return std::nullopt;
    std::vector<std::string> out;
    for (const json& entry : value) {
        auto t = text(entry, 1, kMaxEntryCharacters, year);
        if (!t)
            return std::nullopt;
        out.push_back(std::move(*t));
    }
    return out;
}

std::optional<std::size_t> index(const json& value, std::size_t count) {
    if (!value.is_number_integer())
        return std::nullopt;
    const auto i = value.get<std::int64_t>();
    if (i < 0 || static_cast<std::uint64_t>(i) >= count)
        return std::nullopt;
    return static_cast<std::size_t>(i);
}

bool firstPerson(const std::string& statement) {
    return statement.starts_with("I ") || statement.starts_with("I'") ||
           statement.starts_with("I\xE2\x80\x99") || statement.starts_with("My ");
}
} // namespace

bool cleanText(const std::string& t, int currentYear) {
    if (!practice::patientIdentifierKinds(t, currentYear).empty())
        return false;
    return cv::text::squeeze(cv::contact::scrubLine(t, "")) == cv::text::squeeze(t);
}

std::optional<practice::Assessment> assessment(const json& reply,
                                               const practice::QuestionForAssessment& question,
                                               const std::string& answer, int year) {
    practice::Assessment a;
    const json score = reply.value("score", json());
    if (!score.is_number())
        return std::nullopt;
    const double s = score.get<double>();
    if (!std::isfinite(s) || s < 0 || s > a.scaleMax)
        return std::nullopt;
    a.score = std::round(s * 10) / 10;
    auto strengths = texts(reply.value("strengths", json()), year);
    auto weaknesses = texts(reply.value("weaknesses", json()), year);
    auto missing = texts(reply.value("missing_elements", json()), year);
    if (!strengths || !weaknesses || !missing)
        return std::nullopt;
    std::set<std::string> seen;
    for (const std::string& m : *missing) {
        const bool known =
            std::any_of(question.elements.begin(), question.elements.end(),
                        [&](const practice::ExpectedElement& e) { return cv::text::squeeze(e.text) == m; });
        if (!known || !seen.insert(m).second)
            return std::nullopt;
    }
    auto improved = lines(reply.value("improved_answer", json()), 1, answer.size() + kMaxImprovedExtra, year);
    if (!improved)
        return std::nullopt;
    a.strengths = std::move(*strengths);
    a.weaknesses = std::move(*weaknesses);
    a.missingElements = std::move(*missing);
    a.improvedAnswer = std::move(*improved);
    return a;
}

std::optional<std::optional<std::size_t>> followUp(const json& reply, std::size_t optionCount) {
    if (!reply.contains("followup"))
        return std::nullopt;
    const json& value = reply["followup"];
    if (value.is_null())
        return std::optional<std::size_t>();
    const auto i = index(value, optionCount);
    if (!i)
        return std::nullopt;
    return std::optional<std::size_t>(*i);
}

std::optional<std::vector<cv::Section>> sections(const json& reply, std::size_t itemCount) {
    const json list = reply.value("items", json());
    if (!list.is_array() || list.size() != itemCount)
        return std::nullopt;
    std::vector<std::optional<cv::Section>> placed(itemCount);
    for (const json& entry : list) {
        if (!entry.is_object())
            return std::nullopt;
        const auto i = index(entry.value("index", json()), itemCount);
        const json key = entry.value("section", json());
        const auto section = key.is_string() ? cv::sectionFromKey(key.get<std::string>()) : std::nullopt;
        if (!i || !section || placed[*i])
            return std::nullopt;
        placed[*i] = *section;
    }
    std::vector<cv::Section> out;
    for (const auto& p : placed)
        out.push_back(*p);
    return out;
}

std::optional<std::vector<usp::Suggestion>> usps(const json& reply,
                                                 const std::vector<jobs::ProfileItem>& items, int year) {
    const json list = reply.value("usps", json());
    if (!list.is_array() || list.size() > 12)
        return std::nullopt;
    std::vector<usp::Suggestion> out;
    std::map<std::string, int> perDomain;
    for (const json& entry : list) {
        if (!entry.is_object())
            return std::nullopt;
        const json domain = entry.value("domain", json());
        if (!domain.is_string() ||
            std::find(usp::kDomains.begin(), usp::kDomains.end(), domain.get<std::string>()) ==
                usp::kDomains.end() ||
            ++perDomain[domain.get<std::string>()] > 2)
            return std::nullopt;
        const auto statement = text(entry.value("statement", json()), 10, kMaxStatementCharacters, year);
        const auto item = index(entry.value("item", json()), items.size());
        if (!statement || !firstPerson(*statement) || !item)
            return std::nullopt;
        out.push_back({domain.get<std::string>(), *statement, items[*item].text});
    }
    // In the order the candidate sees the areas.
    std::stable_sort(out.begin(), out.end(), [](const usp::Suggestion& a, const usp::Suggestion& b) {
        const auto rank = [](const std::string& d) {
            return std::find(usp::kDomains.begin(), usp::kDomains.end(), d) - usp::kDomains.begin();
        };
        return rank(a.domain) < rank(b.domain);
    });
    return out;
}

std::optional<std::vector<cv::WrittenQuestion>> questions(const json& reply, std::size_t sourceCount,
                                                          int year) {
    const json list = reply.value("questions", json());
    if (!list.is_array() || list.size() != sourceCount)
        return std::nullopt;
    std::vector<std::optional<cv::WrittenQuestion>> written(sourceCount);
    for (const json& entry : list) {
        if (!entry.is_object())
            return std::nullopt;
        const auto i = index(entry.value("index", json()), sourceCount);
        const auto question = text(entry.value("question", json()), 10, kMaxQuestionCharacters, year);
        const auto plan = lines(entry.value("answer_plan", json()), 10, kMaxPlanCharacters, year);
        if (!i || written[*i] || !question || question->find('?') == std::string::npos || !plan)
            return std::nullopt;
        written[*i] = cv::WrittenQuestion{*question, *plan};
    }
    std::vector<cv::WrittenQuestion> out;
    for (auto& w : written)
        out.push_back(std::move(*w));
    return out;
}

std::optional<JobJudgement> job(const json& reply, std::size_t criterionCount,
                                const std::vector<jobs::ProfileItem>& items, int year) {
    const json criteria = reply.value("criteria", json());
    const json asked = reply.value("questions", json());
    if (!criteria.is_array() || criteria.size() != criterionCount || !asked.is_array() || asked.empty() ||
        asked.size() > kMaxJobQuestions)
        return std::nullopt;
    std::vector<std::optional<jobs::Match>> matches(criterionCount);
    for (const json& entry : criteria) {
        if (!entry.is_object())
            return std::nullopt;
        const auto i = index(entry.value("index", json()), criterionCount);
        const std::string status =
            entry.value("status", json()).is_string() ? entry["status"].get<std::string>() : "";
        const json itemValue = entry.value("item", json());
        if (!i || matches[*i])
            return std::nullopt;
        jobs::Match m;
        if (status == "met" || status == "partly") {
            const auto item = index(itemValue, items.size());
            if (!item)
                return std::nullopt;
            m.evidence = status == "met" ? jobs::Evidence::Shown : jobs::Evidence::PartlyShown;
            m.quote = items[*item].text;
        } else if (status != "not_met" || !itemValue.is_null()) {
            return std::nullopt;
        }
        matches[*i] = std::move(m);
    }
    JobJudgement out;
    for (auto& m : matches)
        out.matches.push_back(std::move(*m));
    for (const json& entry : asked) {
        if (!entry.is_object())
            return std::nullopt;
        const std::string tag = entry.value("tag", json()).is_string() ? entry["tag"].get<std::string>() : "";
        const auto t = text(entry.value("text", json()), 10, kMaxQuestionCharacters, year);
        if ((tag != "person_specification" && tag != "job_description" && tag != "usp_based") || !t ||
            t->find('?') == std::string::npos)
            return std::nullopt;
        out.questions.push_back({tag, *t});
    }
    return out;
}

} // namespace writer::checks
