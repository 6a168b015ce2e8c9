#include "jobs/CriteriaMatcher.h"

#include "cv/CvText.h"
#include "practice/TextWords.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <set>

namespace jobs {

namespace {
using S = cv::Section;

// Word beginnings that mean the same thing in a criterion and in a CV, mapped to one word.
const std::vector<std::pair<const char*, const char*>>& groups() {
    static const std::vector<std::pair<const char*, const char*>> table{{"mbbs", "mbbs"},
                                                                        {"mbchb", "mbbs"},
                                                                        {"mbbch", "mbbs"},
                                                                        {"bmbs", "mbbs"},
                                                                        {"teach", "teach"},
                                                                        {"taught", "teach"},
                                                                        {"tutor", "teach"},
                                                                        {"lectur", "teach"},
                                                                        {"educat", "teach"},
                                                                        {"supervis", "supervise"},
                                                                        {"mentor", "supervise"},
                                                                        {"audit", "audit"},
                                                                        {"re-audit", "audit"},
                                                                        {"reaudit", "audit"},
                                                                        {"qip", "audit"},
                                                                        {"qi", "audit"},
                                                                        {"improvement", "audit"},
                                                                        {"qualit", "audit"},
                                                                        {"led", "lead"},
                                                                        {"lead", "lead"},
                                                                        {"chair", "lead"},
                                                                        {"manag", "manage"},
                                                                        {"research", "research"},
                                                                        {"trial", "research"},
                                                                        {"investigat", "research"},
                                                                        {"publi", "publish"},
                                                                        {"paper", "publish"},
                                                                        {"journal", "publish"},
                                                                        {"author", "publish"},
                                                                        {"co-author", "publish"},
                                                                        {"present", "present"},
                                                                        {"poster", "present"},
                                                                        {"simulat", "simulation"},
                                                                        {"communicat", "communicate"},
                                                                        {"multidisciplinary", "team"},
                                                                        {"mdt", "team"},
                                                                        {"team", "team"},
                                                                        {"registrar", "registrar"},
                                                                        {"st3", "st3"},
                                                                        {"st4", "st3"},
                                                                        {"st5", "st3"},
                                                                        {"st6", "st3"},
                                                                        {"st7", "st3"},
                                                                        {"governance", "governance"},
                                                                        {"datix", "governance"},
                                                                        {"incident", "governance"},
                                                                        {"risk", "governance"},
                                                                        {"anaesthe", "anaesthesia"},
                                                                        {"paediatric", "paediatric"},
                                                                        {"surg", "surgery"},
                                                                        {"operat", "surgery"},
                                                                        {"laparoscop", "laparoscopy"},
                                                                        {"endoscop", "endoscopy"},
                                                                        {"ultrasound", "ultrasound"},
                                                                        {"intensive", "intensive"},
                                                                        {"icu", "intensive"},
                                                                        {"itu", "intensive"}};
    return table;
}

// Words that say how much rather than what: a criterion's frame, not its content.
const std::set<std::string>& frameWords() {
    static const std::set<std::string> words = [] {
        std::set<std::string> out;
        for (const char* w : {"experience",    "experienced",
                              "evidence",      "evidenced",
                              "ability",       "able",
                              "demonstrate",   "demonstrable",
                              "demonstrated",  "demonstrates",
                              "commitment",    "committed",
                              "understanding", "understand",
                              "knowledge",     "knowledgeable",
                              "skills",        "skill",
                              "good",          "excellent",
                              "appropriate",   "relevant",
                              "equivalent",    "including",
                              "include",       "within",
                              "effective",     "effectively",
                              "work",          "working",
                              "strong",        "proven",
                              "previous",      "recent",
                              "must",          "have",
                              "has",           "be",
                              "etc",           "eg",
                              "e.g",           "ie",
                              "i.e",           "year",
                              "years",         "month",
                              "months",        "minimum",
                              "least",         "post",
                              "posts",         "level",
                              "appropriately", "capacity",
                              "capability",    "capable",
                              "awareness",     "aware",
                              "show",          "shows",
                              "willing",       "willingness",
                              "hold",          "holds",
                              "held",          "possess",
                              "successful",    "successfully",
                              "completion",    "completed",
                              "satisfactory",  "satisfactorily",
                              "full",          "current",
                              "valid",         "wide",
                              "range",         "variety",
                              "range",         "involvement",
                              "involved",      "participation",
                              "participate",   "participated",
                              "interest",      "interested",
                              "record",        "track",
                              "use",           "using",
                              "other",         "others",
                              "well",          "high",
                              "highly",        "standard",
                              "standards",     "area",
                              "areas",         "field",
                              "fields",        "uk",
                              "nhs",           "similar",
                              "comparable",    "grade",
                              "recognised",    "approved",
                              "criteria"})
            out.insert(w);
        for (const char* w : {"complete", "completing", "project", "projects", "undertake", "undertaking"})
            out.insert(w);
        return out;
    }();
    return words;
}

std::string lowerWord(const std::string& raw) {
    std::string out;
    for (char c : raw) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (std::isalnum(u) || c == '-' || u >= 0x80)
            out += static_cast<char>(std::tolower(u));
    }
    while (!out.empty() && out.back() == '-')
        out.pop_back();
    while (!out.empty() && out.front() == '-')
        out.erase(0, 1);
    return out;
}

// One word as matching sees it: its group's word, else its stem.
std::string head(const std::string& raw) {
    const std::string w = lowerWord(raw);
    if (w.empty())
        return {};
    for (const auto& [prefix, group] : groups())
        if (cv::text::startsWith(w, prefix) && (w.size() > 3 || w == prefix))
            return group;
    return practice::canonical(w);
}

struct Term {
    std::string raw;
    std::string head;
    bool named; // an acronym such as MRCP, ALS or FRCA: only that name shows it
};

std::vector<Term> termsOf(const std::string& text) {
    std::vector<Term> out;
    std::set<std::string> seen;
    for (const std::string& word : cv::text::words(text)) {
        // "AF/I", "MRCP(UK)" and "teaching/training" hold several words.
        std::string part;
        for (char c : word + "/") {
            if (c == '/' || c == '(' || c == ')' || c == ',') {
                const std::string lowered = lowerWord(part);
                if (!lowered.empty() && !practice::isStopword(lowered) && !frameWords().count(lowered) &&
                    cv::text::letterCount(lowered) >= 2) {
                    const std::string h = head(part);
                    std::size_t upper = 0, letters = 0;
                    for (char ch : part)
                        if (std::isalpha(static_cast<unsigned char>(ch))) {
                            ++letters;
                            upper += std::isupper(static_cast<unsigned char>(ch)) ? 1 : 0;
                        }
                    const bool named =
                        letters >= 2 && upper == letters && lowered != "nhs" && lowered != "uk";
                    if (!h.empty() && seen.insert(h).second)
                        out.push_back({lowerWord(part), h, named});
                }
                part.clear();
            } else {
                part += c;
            }
        }
    }
    return out;
}

std::set<std::string> headsOf(const std::string& text) {
    std::set<std::string> out;
    for (const std::string& word : cv::text::words(text)) {
        std::string part;
        for (char c : word + "/") {
            if (c == '/' || c == '(' || c == ')' || c == ',') {
                const std::string h = head(part);
                if (!h.empty())
                    out.insert(h);
                part.clear();
            } else {
                part += c;
            }
        }
    }
    return out;
}

struct Theme {
    const char* name;
    std::vector<const char*> heads; // words (as `head` gives them) that show the theme
    std::vector<S> sections;        // where a CV shows it
    bool sectionShows;              // an item of those sections is evidence in itself
};

const std::vector<Theme>& themes() {
    static const std::vector<Theme> table{
        {"registration", {"gmc", "registr", "licenc", "licens"}, {}, false},
        {"qualification",
         {"mbbs",   "mrcp",    "mrcs",   "frca",  "frcs",    "frcp", "frcr",   "frcog",      "mrcog",
          "mrcpch", "frcem",   "mrcem",  "mrcgp", "frcpath", "exam", "examin", "membership", "fellowship",
          "degre",  "diploma", "qualif", "cct",   "cesr",    "msc",  "phd",    "md",         "postgradu"},
         {S::Qualifications, S::Certifications, S::Training},
         false},
        {"course",
         {"als", "atls", "apls", "epls", "nls", "bls", "ils", "ccrisp", "cours", "certif", "provid"},
         {S::Certifications, S::Courses},
         false},
        {"audit", {"audit", "governance", "qualiti"}, {S::AuditQi}, true},
        {"teaching", {"teach", "supervise", "simulation"}, {S::Teaching}, true},
        {"publication", {"publish", "present"}, {S::Publications}, true},
        {"research", {"research"}, {S::Research, S::Publications}, true},
        {"leadership", {"lead"}, {S::Leadership}, true},
        // Rotas and budgets are what a management criterion asks about, not its theme: an item must
        // name them.
        {"management", {"manage"}, {S::Leadership, S::ServiceDevelopment}, true},
        {"communication",
         {"communicate", "rapport", "explain", "listen", "written", "verbal", "english", "ielt", "languag",
          "interperson"},
         {},
         false},
        {"teamwork", {"team", "colleagu"}, {}, false},
        {"probity",
         {"probiti", "integr", "honest", "ethic", "confidenti", "candour", "safeguard"},
         {},
         false},
        {"it", {"it", "comput", "electron", "digit", "softwar"}, {}, false},
        {"personal",
         {"enthusiasm", "motiv", "flexibl", "resili", "initi", "reliabl", "organis", "prioritis", "time",
          "insight", "reflect", "pressur", "calm", "empathi", "caring", "compassion", "self"},
         {},
         false},
    };
    return table;
}

// Short names ("it", "als", "md") match only whole words; longer ones any word they begin.
bool headMatches(const std::string& head, const char* themeWord) {
    const std::string_view w(themeWord);
    return w.size() <= 3 ? head == w : cv::text::startsWith(head, themeWord);
}

const Theme* themeFor(const std::vector<Term>& terms) {
    for (const Theme& theme : themes())
        for (const Term& term : terms)
            for (const char* h : theme.heads)
                if (headMatches(term.head, h))
                    return &theme;
    return nullptr;
}

bool inTheme(const Theme* theme, const std::string& h) {
    return theme && std::any_of(theme->heads.begin(), theme->heads.end(),
                                [&](const char* t) { return headMatches(h, t); });
}

bool inSections(const Theme* theme, S section) {
    return theme &&
           std::find(theme->sections.begin(), theme->sections.end(), section) != theme->sections.end();
}

std::string quoteOf(const std::string& item) {
    constexpr std::size_t kMaxQuote = 300;
    if (item.size() <= kMaxQuote)
        return item;
    const std::size_t cut = item.rfind(' ', kMaxQuote);
    return item.substr(0, cut == std::string::npos ? kMaxQuote : cut) + "\xE2\x80\xA6";
}

std::string joinWords(const std::vector<std::string>& words) {
    std::string out;
    for (std::size_t i = 0; i < words.size(); ++i)
        out += (i == 0 ? "" : i + 1 == words.size() ? " and " : ", ") + words[i];
    return out;
}
} // namespace

std::string themeOf(const std::string& criterion) {
    const Theme* theme = themeFor(termsOf(criterion));
    return theme ? theme->name : "clinical";
}

Match matchCriterion(const Criterion& criterion, const std::vector<ProfileItem>& items) {
    const std::vector<Term> terms = termsOf(criterion.text);
    Match match;
    if (terms.empty() || items.empty())
        return match;
    const Theme* theme = themeFor(terms);
    std::vector<std::set<std::string>> itemHeads;
    for (const ProfileItem& item : items)
        itemHeads.push_back(headsOf(item.text));

    const auto missingIn = [&](std::size_t index, bool skipTheme) {
        std::vector<std::string> missing;
        for (const Term& t : terms)
            if (!itemHeads[index].count(t.head) && !(skipTheme && inTheme(theme, t.head)))
                missing.push_back(t.raw);
        return missing;
    };

    // Named qualifications and courses: the name itself must be there. "MRCP or MRCS" needs one.
    std::vector<const Term*> named;
    for (const Term& t : terms)
        if (t.named)
            named.push_back(&t);
    if (!named.empty()) {
        const bool anyOne = cv::text::lower(" " + criterion.text + " ").find(" or ") != std::string::npos;
        std::size_t bestHits = 0, best = 0;
        for (std::size_t i = 0; i < items.size(); ++i) {
            std::size_t hits = 0;
            for (const Term* t : named)
                hits += itemHeads[i].count(t->head);
            if (hits > bestHits) {
                bestHits = hits;
                best = i;
            }
        }
        if (bestHits > 0) {
            match.quote = quoteOf(items[best].text);
            match.evidence = (anyOne || bestHits == named.size()) ? Evidence::Shown : Evidence::PartlyShown;
            if (match.evidence == Evidence::PartlyShown)
                for (const Term* t : named)
                    if (!itemHeads[best].count(t->head))
                        match.missing.push_back(t->raw);
            return match;
        }
        if (theme && (std::string(theme->name) == "qualification" || std::string(theme->name) == "course" ||
                      std::string(theme->name) == "registration")) {
            for (const Term* t : named)
                match.missing.push_back(t->raw);
            return match;
        }
    }

    // Coverage of the criterion's words by each item; items of the theme's sections first.
    std::size_t best = 0;
    double bestScore = -1, bestCoverage = 0;
    std::size_t bestCovered = 0;
    for (std::size_t i = 0; i < items.size(); ++i) {
        std::size_t covered = 0;
        for (const Term& t : terms)
            covered += itemHeads[i].count(t.head);
        const double coverage = static_cast<double>(covered) / static_cast<double>(terms.size());
        const double score = coverage + (inSections(theme, items[i].section) ? 0.25 : 0);
        if (score > bestScore) {
            bestScore = score;
            best = i;
            bestCoverage = coverage;
            bestCovered = covered;
        }
    }

    if (theme && theme->sectionShows && inSections(theme, items[best].section)) {
        // An item of the theme's section shows the theme; the other words say what of it.
        std::size_t others = 0, othersCovered = 0;
        for (const Term& t : terms)
            if (!inTheme(theme, t.head)) {
                ++others;
                othersCovered += itemHeads[best].count(t.head);
            }
        match.quote = quoteOf(items[best].text);
        match.evidence =
            (others == 0 || othersCovered * 2 >= others) ? Evidence::Shown : Evidence::PartlyShown;
        if (match.evidence == Evidence::PartlyShown)
            match.missing = missingIn(best, true);
        return match;
    }
    // A qualification, course or registration is shown only by an item that names one.
    const bool credential =
        theme && (std::string(theme->name) == "qualification" || std::string(theme->name) == "course" ||
                  std::string(theme->name) == "registration");
    const bool namesCredential = std::any_of(itemHeads[best].begin(), itemHeads[best].end(),
                                             [&](const std::string& h) { return inTheme(theme, h); });
    if (bestCovered == 0 || (credential && !namesCredential))
        return match;
    match.quote = quoteOf(items[best].text);
    if (bestCoverage >= 0.6)
        match.evidence = Evidence::Shown;
    else if (bestCoverage >= 0.3)
        match.evidence = Evidence::PartlyShown;
    else
        match.quote.clear();
    if (match.evidence == Evidence::PartlyShown)
        match.missing = missingIn(best, false);
    return match;
}

std::string suggestionFor(const Criterion& criterion, const Match& match) {
    static const std::map<std::string, std::string> kAdvice{
        {"registration",
         "State your GMC registration and licence to practise in the application form, with the date you "
         "expect it if it is pending: the panel checks it before the interview."},
        {"qualification",
         "If you hold it, add it to your profile with the date you passed. If not, give the date you are "
         "booked to sit it and how you are preparing, and ask whether the post accepts equivalent "
         "experience."},
        {"course",
         "Book the course now and give the booked date in the application; if you hold it, add it to your "
         "profile with its expiry date."},
        {"audit",
         "Add an audit or quality improvement project to your profile, or start one now (a re-audit of a "
         "local standard counts). Be ready to give the standard, your own role, the change and the result."},
        {"teaching",
         "Add your teaching to your profile: who you taught, how often, and the feedback you collected. If "
         "you have little, offer a regular session for students or juniors before the interview."},
        {"publication",
         "List your publications and presentations in your profile. If you have none, present an audit or "
         "case at a regional meeting and mention abstracts you have submitted."},
        {"research",
         "Add any research involvement to your profile (recruiting to a trial counts, as does Good Clinical "
         "Practice training). Be ready to critique a paper and to say what question you would study."},
        {"leadership",
         "Add a leadership role to your profile (rota, teaching programme, trainee representative, a project "
         "you led) and prepare one example of leading people who did not report to you."},
        {"management",
         "Add what you have organised or managed to your profile (rota, clinic, service change) and read the "
         "department's service plans so that you can talk about priorities and resources."},
        {"communication",
         "Prepare an example of communicating in a difficult situation (breaking bad news, a complaint, a "
         "disagreement), with what you said and how the other person responded."},
        {"teamwork",
         "Prepare an example of working in a multidisciplinary team: your role, a problem the team solved, "
         "and what you did to make it work."},
        {"probity",
         "Read the GMC's Good Medical Practice and prepare to discuss probity, confidentiality and the duty "
         "of candour, with an example of raising a concern or being open when something went wrong."},
        {"it",
         "Name the clinical systems you use (electronic records, results, prescribing) in your application "
         "and be ready to say how you use data in your work."},
        {"personal",
         "The panel judges this from examples: prepare one short story that shows it, with what you did and "
         "what happened, and reflect on what you learned."},
        {"clinical",
         "Describe your experience of this in your profile with numbers, setting and level of "
         "responsibility. "
         "If it is thin, arrange sessions or a taster in the department before the interview and say so."},
    };
    const std::string theme = themeOf(criterion.text);
    const auto advice = kAdvice.find(theme);
    std::string text = advice == kAdvice.end() ? kAdvice.at("clinical") : advice->second;
    if (match.evidence == Evidence::PartlyShown) {
        std::string lead = "Your profile shows part of this: \xE2\x80\x9C" + match.quote + "\xE2\x80\x9D.";
        if (!match.missing.empty())
            lead += " Not shown yet: " + joinWords(match.missing) + ".";
        text = lead + " " + text;
    }
    return text;
}

} // namespace jobs
