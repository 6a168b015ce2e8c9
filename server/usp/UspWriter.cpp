#include "usp/UspWriter.h"

#include "cv/CvText.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <set>

namespace usp {

namespace {
using S = cv::Section;
using cv::text::lower;
using cv::text::squeeze;
using cv::text::startsWith;

constexpr std::size_t kPerDomain = 2;
constexpr std::size_t kMaxSuggestions = 12;
constexpr std::size_t kMaxStatementBytes = 280;

const char* const kPastVerbs[] = {
    "led",         "completed",  "designed",   "conducted",   "organised",   "organized",   "presented",
    "delivered",   "undertook",  "performed",  "developed",   "established", "introduced",  "co-authored",
    "authored",    "published",  "ran",        "created",     "implemented", "coordinated", "co-ordinated",
    "managed",     "supervised", "taught",     "wrote",       "initiated",   "launched",    "redesigned",
    "chaired",     "received",   "won",        "passed",      "obtained",    "achieved",    "gained",
    "contributed", "worked",     "acted",      "served",      "set",         "built",       "mentored",
    "trained",     "audited",    "reviewed",   "recruited",   "secured",     "founded",     "started",
    "represented", "co-led",     "co-founded", "streamlined", "improved",    "reduced",     "increased",
    "piloted",     "produced",   "updated",    "rewrote",     "devised",     "closed",      "raised"};

const char* const kRoles[] = {
    "supervisor", "faculty",    "representative", "coordinator",  "co-ordinator", "lead",      "chair",
    "member",     "tutor",      "mentor",         "director",     "officer",      "secretary", "president",
    "organiser",  "instructor", "trainer",        "examiner",     "investigator", "fellow",    "registrar",
    "consultant", "doctor",     "trainee",        "anaesthetist", "surgeon",      "physician", "clinician",
    "leader",     "champion",   "editor",         "reviewer"};

bool hasWord(const std::string& lowered, const char* stem) {
    std::size_t at = lowered.find(stem);
    while (at != std::string::npos) {
        if (at == 0 || !std::isalpha(static_cast<unsigned char>(lowered[at - 1])))
            return true;
        at = lowered.find(stem, at + 1);
    }
    return false;
}

bool anyWord(const std::string& lowered, std::initializer_list<const char*> stems) {
    return std::any_of(stems.begin(), stems.end(), [&](const char* s) { return hasWord(lowered, s); });
}

std::string domainOf(S section, const std::string& item) {
    const std::string l = lower(item);
    switch (section) {
    case S::Qualifications:
    case S::Certifications:
    case S::Courses:
        return "qualifications";
    case S::Training:
    case S::CareerHistory:
    case S::SpecialtyExperience:
        return "specialty_experience";
    case S::ClinicalExperience:
    case S::OperativeExperience:
        return "clinical_expertise";
    case S::Leadership:
        return anyWord(l, {"rota", "budget", "business case", "recruit", "manag", "job plan", "staffing"})
                   ? "management"
                   : "leadership";
    case S::Teaching:
        return "teaching";
    case S::Research:
    case S::Publications:
        return "research";
    case S::AuditQi:
        return anyWord(l, {"governance", "incident", "datix", "risk", "morbidity", "mortality", "complaint",
                           "serious incident", "safety"})
                   ? "governance"
                   : "audit_qi";
    case S::Awards:
        return "professional_achievements";
    case S::ServiceDevelopment:
        return "service_development";
    case S::Skills:
    case S::Other:
        if (anyWord(l,
                    {"communicat", "fluent", "language", "interpreter", "breaking bad news", "consultation"}))
            return "communication";
        if (anyWord(l, {"teach", "taught"}))
            return "teaching";
        if (anyWord(l, {"audit", "quality improvement"}))
            return "audit_qi";
        return {};
    case S::Summary:
        return {};
    }
    return {};
}

bool isDateWord(const std::string& raw) {
    std::string t;
    for (char c : lower(raw))
        if (c != '(' && c != ')' && c != ',' && c != ':' && c != '.' && c != '|')
            t += c;
    static const std::set<std::string> kWords = {
        "jan",     "january",   "feb",  "february", "mar",          "march",        "apr",    "april",
        "may",     "jun",       "june", "jul",      "july",         "aug",          "august", "sep",
        "sept",    "september", "oct",  "october",  "nov",          "november",     "dec",    "december",
        "present", "current",   "to",   "-",        "\xE2\x80\x93", "\xE2\x80\x94", "since",  ""};
    if (kWords.count(t))
        return true;
    const bool digits = !t.empty() && std::all_of(t.begin(), t.end(), [](char c) {
        return std::isdigit(static_cast<unsigned char>(c)) || c == '/' || c == '-';
    });
    return digits && t.size() >= 4;
}

// The item without its dates, column bars and labels, cut to its first clause when long.
std::string cleaned(const std::string& item) {
    std::string text = squeeze(item);
    for (std::size_t bar; (bar = text.find(" | ")) != std::string::npos;)
        text.replace(bar, 3, ", ");
    std::vector<std::string> w = cv::text::words(text);
    while (!w.empty() && isDateWord(w.front()))
        w.erase(w.begin());
    while (!w.empty() && isDateWord(w.back()))
        w.pop_back();
    std::string out;
    for (const std::string& word : w)
        out += (out.empty() ? "" : " ") + word;
    while (!out.empty() && std::string(".,;: ").find(out.back()) != std::string::npos)
        out.pop_back();
    while (!out.empty() && std::string(".,;:- ").find(out.front()) != std::string::npos)
        out.erase(0, 1);
    for (const char* label :
         {"oral presentation:", "poster presentation:", "poster:", "presentation:", "publication:", "audit:",
          "qip:", "qi project:", "project:", "course:", "award:"})
        if (startsWith(lower(out), label))
            out = squeeze(out.substr(std::string_view(label).size()));
    if (out.size() > kMaxStatementBytes) {
        std::size_t cut = out.find("; ");
        if (cut == std::string::npos || cut > kMaxStatementBytes)
            cut = out.rfind(' ', kMaxStatementBytes);
        out = out.substr(0, cut == std::string::npos ? kMaxStatementBytes : cut);
    }
    return out;
}

std::string lowerFirstWord(const std::string& phrase) {
    const std::vector<std::string> w = cv::text::words(phrase);
    if (w.size() < 2)
        return phrase;
    const std::string& first = w[0];
    const bool sentenceCase =
        std::isupper(static_cast<unsigned char>(first[0])) &&
        std::none_of(first.begin() + 1, first.end(),
                     [](char c) { return std::isupper(static_cast<unsigned char>(c)); }) &&
        std::islower(static_cast<unsigned char>(w[1][0]));
    if (!sentenceCase)
        return phrase;
    std::string out = phrase;
    out[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(out[0])));
    return out;
}

bool startsWithRole(const std::string& phrase) {
    const std::vector<std::string> w = cv::text::words(lower(phrase));
    for (std::size_t i = 0; i < w.size() && i < 4; ++i)
        for (const char* role : kRoles)
            if (startsWith(w[i], role))
                return true;
    return false;
}

// "Okafor A, Reid J. Early laparoscopy in right iliac fossa pain. Ann R Coll Surg Engl 2022" → the title.
std::string publicationTitle(const std::string& item) {
    const std::size_t stop = item.find(". ");
    if (stop == std::string::npos)
        return {};
    const std::string head = item.substr(0, stop);
    const bool authors = head.find(" et al") != std::string::npos || head.find(',') != std::string::npos ||
                         cv::text::words(head).size() <= 3;
    if (!authors)
        return {};
    const std::string rest = item.substr(stop + 2);
    const std::size_t end = rest.find(". ");
    return squeeze(end == std::string::npos ? rest : rest.substr(0, end));
}

std::string article(const std::string& phrase) {
    const std::string l = lower(phrase);
    const bool vowel = !l.empty() && std::string("aeiou").find(l[0]) != std::string::npos &&
                       !startsWith(l, "uni") && !startsWith(l, "use") && !startsWith(l, "one");
    return vowel ? "an " : "a ";
}

// A rough measure of how much a panel would make of an item: figures, outcomes, scope.
int strength(const std::string& item) {
    const std::string l = lower(item);
    int score = 0;
    if (std::any_of(item.begin(), item.end(),
                    [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
        score += 2;
    if (anyWord(l, {"reduc", "improv", "increas", "fell", "rose", "rising", "cut", "saved", "shorter"}))
        score += 3;
    if (anyWord(l, {"national", "regional", "award", "prize", "winner", "led", "lead", "principal"}))
        score += 2;
    if (item.find('%') != std::string::npos)
        score += 1;
    return score;
}

std::string normalised(const std::string& text) {
    std::string out;
    for (char c : lower(text))
        if (std::isalnum(static_cast<unsigned char>(c)) || static_cast<unsigned char>(c) >= 0x80)
            out += c;
    return out;
}

std::set<std::string> wordSet(const std::string& text) {
    std::set<std::string> out;
    for (const std::string& w : cv::text::words(lower(text))) {
        const std::string n = normalised(w);
        if (n.size() > 2)
            out.insert(n);
    }
    return out;
}

// Two wordings of one point: nearly all the words of the shorter are in the longer.
bool samePoint(const std::string& a, const std::string& b) {
    if (normalised(a) == normalised(b))
        return true;
    const std::set<std::string> wa = wordSet(a), wb = wordSet(b);
    if (wa.size() < 3 || wb.size() < 3)
        return false;
    std::size_t shared = 0;
    for (const std::string& w : wa)
        shared += wb.count(w);
    return static_cast<double>(shared) >= 0.8 * static_cast<double>(std::min(wa.size(), wb.size()));
}
} // namespace

std::string statementFor(S section, const std::string& item, std::string& domain) {
    domain = domainOf(section, item);
    if (domain.empty())
        return {};
    std::string phrase = cleaned(item);
    if (cv::text::letterCount(phrase) < 8)
        return {};
    const std::string l = lower(phrase);
    const std::string first = cv::text::words(l).front();
    std::string statement;
    if (startsWith(l, "i ")) {
        statement = phrase;
    } else if (first == "awarded") {
        statement = "I was " + lowerFirstWord(phrase);
    } else if (startsWith(l, "winner of ")) {
        statement = "I won " + phrase.substr(10);
    } else if (startsWith(l, "highly commended")) {
        statement = "I was " + lowerFirstWord(phrase);
    } else if (std::find(std::begin(kPastVerbs), std::end(kPastVerbs), first) != std::end(kPastVerbs)) {
        statement = "I " + first + phrase.substr(first.size());
    } else if (startsWith(l, "fluent ")) {
        statement = "I am fluent in " + phrase.substr(7);
    } else if (section == S::Publications) {
        const std::string title = publicationTitle(phrase);
        statement = title.empty() ? "I have presented my work: " + phrase
                                  : "I have published \xE2\x80\x9C" + title + "\xE2\x80\x9D";
    } else if (section == S::OperativeExperience) {
        statement = "My logbook includes " + lowerFirstWord(phrase);
    } else if (domain == "qualifications") {
        statement = (section == S::Courses ? "I have completed " : "I hold ") + phrase;
    } else if (startsWithRole(phrase) && section != S::Awards) {
        statement = "I have worked as " + lowerFirstWord(phrase);
        if (domain == "leadership" || domain == "management" || domain == "teaching" || domain == "research")
            statement = "I have served as " + lowerFirstWord(phrase);
    } else if (domain == "teaching") {
        statement = "I deliver " + lowerFirstWord(phrase);
    } else if (domain == "audit_qi" || domain == "governance") {
        const std::string p = lowerFirstWord(phrase);
        statement = "I have completed " + article(p) + p;
    } else if (domain == "service_development") {
        statement = "I have developed " + lowerFirstWord(phrase);
    } else if (domain == "professional_achievements") {
        statement = "I received the " + lowerFirstWord(phrase);
    } else if (domain == "research") {
        statement = "My research includes " + lowerFirstWord(phrase);
    } else if (domain == "communication") {
        statement = "My communication skills include " + lowerFirstWord(phrase);
    } else if (domain == "leadership" || domain == "management") {
        statement = "I have led as " + lowerFirstWord(phrase);
    } else {
        statement = "I have experience of " + lowerFirstWord(phrase);
    }
    statement = squeeze(statement);
    while (!statement.empty() && std::string(".,;: ").find(statement.back()) != std::string::npos)
        statement.pop_back();
    return statement + ".";
}

std::vector<Suggestion> suggestUsps(const std::vector<jobs::ProfileItem>& items,
                                    const std::vector<ExistingUsp>& existing) {
    struct Candidate {
        Suggestion suggestion;
        int strength;
        std::size_t order;
    };
    std::map<std::string, std::vector<Candidate>> byDomain;
    std::vector<std::string> taken; // statements and evidence already used
    for (const ExistingUsp& e : existing) {
        taken.push_back(e.statement);
        if (!e.evidence.empty())
            taken.push_back(e.evidence);
    }
    const auto repeats = [&](const std::string& text) {
        return std::any_of(taken.begin(), taken.end(),
                           [&](const std::string& t) { return samePoint(t, text); });
    };
    for (std::size_t i = 0; i < items.size(); ++i) {
        std::string domain;
        const std::string statement = statementFor(items[i].section, items[i].text, domain);
        if (statement.empty() || repeats(statement) || repeats(items[i].text))
            continue;
        byDomain[domain].push_back({{domain, statement, items[i].text}, strength(items[i].text), i});
    }
    std::vector<Suggestion> out;
    for (const std::string& domain : kDomains) {
        auto found = byDomain.find(domain);
        if (found == byDomain.end())
            continue;
        std::vector<Candidate>& list = found->second;
        std::stable_sort(list.begin(), list.end(),
                         [](const Candidate& a, const Candidate& b) { return a.strength > b.strength; });
        std::size_t kept = 0;
        for (const Candidate& c : list) {
            if (kept >= kPerDomain || out.size() >= kMaxSuggestions)
                break;
            if (std::any_of(out.begin(), out.end(), [&](const Suggestion& s) {
                    return samePoint(s.statement, c.suggestion.statement);
                }))
                continue;
            out.push_back(c.suggestion);
            ++kept;
        }
    }
    return out;
}

std::vector<Suggestion> withoutRepeats(std::vector<Suggestion> suggestions,
                                       const std::vector<ExistingUsp>& existing) {
    std::vector<std::string> taken;
    for (const ExistingUsp& e : existing) {
        taken.push_back(e.statement);
        if (!e.evidence.empty())
            taken.push_back(e.evidence);
    }
    std::vector<Suggestion> out;
    for (Suggestion& s : suggestions) {
        const auto repeats = [&](const std::string& text) {
            return std::any_of(taken.begin(), taken.end(),
                               [&](const std::string& t) { return samePoint(t, text); });
        };
        if (!repeats(s.statement) && !repeats(s.evidence))
            out.push_back(std::move(s));
    }
    return out;
}

} // namespace usp
