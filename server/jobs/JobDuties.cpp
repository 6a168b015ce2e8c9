#include "jobs/JobDuties.h"

#include "cv/CvText.h"

#include <algorithm>
#include <cctype>

namespace jobs {

namespace {
using cv::text::lower;
using cv::text::squeeze;

constexpr std::size_t kMaxPerArea = 12;
constexpr std::size_t kMaxDutyBytes = 400;

struct AreaWords {
    const char* area;
    std::vector<const char*> stems;
};

// Word beginnings that show what a duty is about.
const std::vector<AreaWords>& areaWords() {
    static const std::vector<AreaWords> table{
        {"clinical",
         {"patient",  "clinic",   "ward",       "on-call",  "on call",           "theatre",    "operat",
          "diagnos",  "treat",    "admission",  "emergenc", "outpatient",        "inpatient",  "acute",
          "procedur", "endoscop", "referral",   "prescrib", "discharge",         "rota",       "handover",
          "care of",  "assess",   "investigat", "mdt",      "multidisciplinary", "specialist", "consult",
          "cover",    "session"}},
        {"leadership", {"lead",      "governance", "quality",           "safety",    "risk",
                        "incident",  "audit",      "improvement",       "complaint", "guideline",
                        "mortality", "morbidity",  "clinical director", "represent", "chair",
                        "strateg",   "change",     "standards",         "culture",   "revalidation"}},
        {"management",
         {"manag",   "budget",    "business",     "job plan",     "rota",     "recruit", "administrat",
          "service", "resource",  "annual leave", "waiting list", "capacity", "demand",  "performance",
          "meeting", "committee", "appraisal",    "policy",       "policies", "staff"}},
        {"education",
         {"teach", "train", "educat", "supervis", "student", "trainee", "mentor", "simulation", "curriculum",
          "lecture", "tutor", "learning", "foundation doctor", "junior", "undergraduate", "postgraduate",
          "assessment of trainees", "examin"}},
        {"research",
         {"research", "trial", "publication", "publish", "grant", "study", "studies", "academic",
          "recruit patients", "principal investigator", "nihr"}},
    };
    return table;
}

bool contains(const std::string& lowered, const char* stem) {
    const std::string s(stem);
    std::size_t at = lowered.find(s);
    while (at != std::string::npos) {
        if (at == 0 || !std::isalpha(static_cast<unsigned char>(lowered[at - 1])))
            return true;
        at = lowered.find(s, at + 1);
    }
    return false;
}

// The area a heading names, or empty when it names none; "skip" for headings of parts of a job
// description that list no duties.
std::string headingArea(const std::string& heading) {
    const std::string h = lower(heading);
    for (const char* other : {"person specification",
                              "about ",
                              "the trust",
                              "our trust",
                              "the hospital",
                              "the department",
                              "the team",
                              "terms",
                              "conditions",
                              "contact",
                              "visit",
                              "salary",
                              "annual leave",
                              "accommodation",
                              "location",
                              "relocation",
                              "values",
                              "equality",
                              "diversity",
                              "application",
                              "how to apply",
                              "benefits",
                              "pension",
                              "criteria",
                              "further information",
                              "job plan",
                              "timetable",
                              "working pattern",
                              "general",
                              "introduction",
                              "overview",
                              "job summary",
                              "summary",
                              "staffing",
                              "facilities",
                              "travel"})
        if (h.find(other) != std::string::npos)
            return "skip";
    if (contains(h, "teach") || contains(h, "educat") || contains(h, "training") || contains(h, "supervis"))
        return "education";
    if (contains(h, "research") || contains(h, "academic"))
        return "research";
    if (contains(h, "governance") || contains(h, "leadership") || contains(h, "quality") ||
        contains(h, "audit") || contains(h, "safety"))
        return "leadership";
    if (contains(h, "manage") || contains(h, "administrat"))
        return "management";
    if (contains(h, "clinical") || contains(h, "patient") || contains(h, "on-call") || contains(h, "on call"))
        return "clinical";
    if (contains(h, "dut") || contains(h, "responsibilit") || contains(h, "key tasks") ||
        contains(h, "main tasks") || contains(h, "role") || contains(h, "accountabilit") ||
        contains(h, "what you will do") || contains(h, "expectations"))
        return "any";
    return {};
}

bool looksLikeHeading(const Row& row, const std::string& text) {
    if (row.listItem || row.table)
        return false;
    const std::vector<std::string> w = cv::text::words(text);
    if (w.empty() || w.size() > 9)
        return false;
    if (text.back() == ':')
        return true;
    if (text.back() == '.' || text.back() == ';' || text.back() == ',')
        return false;
    if (row.heading)
        return true;
    // Pasted text has no styles: a short line in capitals or title case.
    std::size_t capitalised = 0;
    for (const std::string& word : w)
        if (std::isupper(static_cast<unsigned char>(word[0])) || word == "and" || word == "of" ||
            word == "&" || word == "the" || word == "to" || word == "in" || word == "for")
            ++capitalised;
    return capitalised == w.size();
}
} // namespace

std::string areaOf(const std::string& text) {
    const std::string lowered = lower(text);
    std::string best = "clinical";
    std::size_t bestHits = 0;
    for (const AreaWords& area : areaWords()) {
        std::size_t hits = 0;
        for (const char* stem : area.stems)
            if (contains(lowered, stem))
                ++hits;
        if (hits > bestHits) {
            best = area.area;
            bestHits = hits;
        }
    }
    return best;
}

std::vector<std::pair<std::string, std::vector<std::string>>> readDuties(const std::vector<Row>& rows) {
    std::vector<std::pair<std::string, std::vector<std::string>>> out;
    for (const std::string& area : kDutyAreas)
        out.push_back({area, {}});
    std::string block; // "", "skip", "any" or an area
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        const std::string text = squeeze(row.text());
        if (text.empty())
            continue;
        // Pasted text has no styles: a short line naming duties or an area, over a list, heads it.
        const bool overList = i + 1 < rows.size() && rows[i + 1].listItem && !row.listItem && !row.table &&
                              cv::text::words(text).size() <= 8 && text.back() != '.' &&
                              !headingArea(text).empty();
        if (overList || looksLikeHeading(row, text)) {
            const std::string area = headingArea(text);
            if (!area.empty() || row.heading)
                block = area;
            continue;
        }
        if (block.empty() || block == "skip")
            continue;
        std::string duty = withoutBullet(text);
        if (cv::text::words(duty).size() < 3)
            continue;
        // Long prose paragraphs describe the post; a duty is one item.
        if (!row.listItem && cv::text::words(duty).size() > 60)
            continue;
        if (duty.size() > kMaxDutyBytes) {
            const std::size_t cut = duty.rfind(' ', kMaxDutyBytes);
            duty = duty.substr(0, cut == std::string::npos ? kMaxDutyBytes : cut) + "\xE2\x80\xA6";
        }
        const std::string area = block == "any" ? areaOf(duty) : block;
        for (auto& [key, duties] : out)
            if (key == area && duties.size() < kMaxPerArea &&
                std::find(duties.begin(), duties.end(), duty) == duties.end())
                duties.push_back(duty);
    }
    out.erase(std::remove_if(out.begin(), out.end(), [](const auto& entry) { return entry.second.empty(); }),
              out.end());
    return out;
}

} // namespace jobs
