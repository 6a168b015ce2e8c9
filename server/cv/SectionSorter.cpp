#include "cv/SectionSorter.h"

#include "cv/ContactFilter.h"

#include <algorithm>
#include <cctype>
#include <map>

namespace cv {

namespace {
using S = Section;

// Headings as CVs, portfolios and application forms write them, after lower-casing, with "&" and
// "/" read as "and" and punctuation dropped.
struct Phrase {
    const char* words;
    std::optional<Section> section; // none: the part under it is left out
};

const std::vector<Phrase>& phrases() {
    static const std::vector<Phrase> table{
        // Left out: other people's details, and the candidate's own.
        {"referees", std::nullopt},
        {"references", std::nullopt},
        {"personal details", std::nullopt},
        {"contact details", std::nullopt},
        {"contact information", std::nullopt},
        {"personal information", std::nullopt},
        {"contact", std::nullopt},
        {"declaration", std::nullopt},
        // Summary.
        {"personal statement", S::Summary},
        {"professional summary", S::Summary},
        {"summary", S::Summary},
        {"profile", S::Summary},
        {"personal profile", S::Summary},
        {"professional profile", S::Summary},
        {"career summary", S::Summary},
        {"about me", S::Summary},
        {"career objective", S::Summary},
        {"career objectives", S::Summary},
        {"objective", S::Summary},
        {"objectives", S::Summary},
        {"career aims", S::Summary},
        {"career statement", S::Summary},
        {"introduction", S::Summary},
        {"overview", S::Summary},
        {"supporting information", S::Summary},
        {"supporting statement", S::Summary},
        {"career intentions", S::Summary},
        // Qualifications.
        {"qualifications", S::Qualifications},
        {"qualification", S::Qualifications},
        {"education", S::Qualifications},
        {"academic qualifications", S::Qualifications},
        {"professional qualifications", S::Qualifications},
        {"postgraduate qualifications", S::Qualifications},
        {"undergraduate education", S::Qualifications},
        {"postgraduate examinations", S::Qualifications},
        {"examinations", S::Qualifications},
        {"degrees", S::Qualifications},
        {"academic record", S::Qualifications},
        {"memberships", S::Qualifications},
        {"professional memberships", S::Qualifications},
        {"professional membership", S::Qualifications},
        {"membership of professional bodies", S::Qualifications},
        {"professional bodies", S::Qualifications},
        {"professional registration", S::Qualifications},
        {"registration", S::Qualifications},
        {"gmc registration", S::Qualifications},
        {"degrees and diplomas", S::Qualifications},
        // Training.
        {"training", S::Training},
        {"training history", S::Training},
        {"postgraduate training", S::Training},
        {"specialty training", S::Training},
        {"speciality training", S::Training},
        {"training record", S::Training},
        {"training posts", S::Training},
        {"arcp", S::Training},
        {"arcp outcomes", S::Training},
        {"training progression", S::Training},
        {"training programme", S::Training},
        {"competences", S::Training},
        // Career history.
        {"employment history", S::CareerHistory},
        {"employment", S::CareerHistory},
        {"career history", S::CareerHistory},
        {"work experience", S::CareerHistory},
        {"professional experience", S::CareerHistory},
        {"posts held", S::CareerHistory},
        {"previous posts", S::CareerHistory},
        {"current post", S::CareerHistory},
        {"current appointment", S::CareerHistory},
        {"appointments", S::CareerHistory},
        {"medical employment", S::CareerHistory},
        {"experience", S::CareerHistory},
        {"positions held", S::CareerHistory},
        {"work history", S::CareerHistory},
        {"employment record", S::CareerHistory},
        {"career", S::CareerHistory},
        {"clinical posts", S::CareerHistory},
        {"previous appointments", S::CareerHistory},
        {"present appointment", S::CareerHistory},
        {"current position", S::CareerHistory},
        // Clinical experience.
        {"clinical experience", S::ClinicalExperience},
        {"clinical skills", S::ClinicalExperience},
        {"clinical skills and experience", S::ClinicalExperience},
        {"on call experience", S::ClinicalExperience},
        {"clinical responsibilities", S::ClinicalExperience},
        {"clinical duties", S::ClinicalExperience},
        {"clinical competencies", S::ClinicalExperience},
        {"clinical work", S::ClinicalExperience},
        {"clinical activities", S::ClinicalExperience},
        {"clinical practice", S::ClinicalExperience},
        // Specialty experience.
        {"specialty experience", S::SpecialtyExperience},
        {"speciality experience", S::SpecialtyExperience},
        {"specialist experience", S::SpecialtyExperience},
        {"specialty interests", S::SpecialtyExperience},
        {"clinical interests", S::SpecialtyExperience},
        {"areas of interest", S::SpecialtyExperience},
        {"special interests", S::SpecialtyExperience},
        {"subspecialty interests", S::SpecialtyExperience},
        {"sub specialty interests", S::SpecialtyExperience},
        {"specialist interests", S::SpecialtyExperience},
        {"subspecialty experience", S::SpecialtyExperience},
        {"specialty specific experience", S::SpecialtyExperience},
        // Operative and procedural experience.
        {"procedures", S::OperativeExperience},
        {"operative experience", S::OperativeExperience},
        {"procedural experience", S::OperativeExperience},
        {"procedural skills", S::OperativeExperience},
        {"practical procedures", S::OperativeExperience},
        {"logbook", S::OperativeExperience},
        {"surgical logbook", S::OperativeExperience},
        {"operative logbook", S::OperativeExperience},
        {"logbook summary", S::OperativeExperience},
        {"surgical experience", S::OperativeExperience},
        {"operative skills", S::OperativeExperience},
        {"practical skills", S::OperativeExperience},
        {"procedural competencies", S::OperativeExperience},
        {"operations", S::OperativeExperience},
        // Leadership and management.
        {"leadership", S::Leadership},
        {"management", S::Leadership},
        {"leadership and management", S::Leadership},
        {"management and leadership", S::Leadership},
        {"management and leadership experience", S::Leadership},
        {"leadership experience", S::Leadership},
        {"management experience", S::Leadership},
        {"leadership roles", S::Leadership},
        {"committees", S::Leadership},
        {"committee roles", S::Leadership},
        {"committee membership", S::Leadership},
        {"representative roles", S::Leadership},
        {"positions of responsibility", S::Leadership},
        {"roles of responsibility", S::Leadership},
        {"managerial experience", S::Leadership},
        {"organisational experience", S::Leadership},
        // Teaching.
        {"teaching", S::Teaching},
        {"teaching experience", S::Teaching},
        {"medical education", S::Teaching},
        {"teaching and training", S::Teaching},
        {"teaching and education", S::Teaching},
        {"supervision", S::Teaching},
        {"mentoring", S::Teaching},
        {"teaching and supervision", S::Teaching},
        {"educational activities", S::Teaching},
        {"education and teaching", S::Teaching},
        // Research.
        {"research", S::Research},
        {"research experience", S::Research},
        {"research interests", S::Research},
        {"grants", S::Research},
        {"research grants", S::Research},
        {"research funding", S::Research},
        {"research activity", S::Research},
        {"research projects", S::Research},
        {"academic experience", S::Research},
        {"higher degree", S::Research},
        // Publications and presentations.
        {"publications", S::Publications},
        {"published work", S::Publications},
        {"papers", S::Publications},
        {"peer reviewed publications", S::Publications},
        {"abstracts", S::Publications},
        {"presentations", S::Publications},
        {"posters", S::Publications},
        {"oral presentations", S::Publications},
        {"poster presentations", S::Publications},
        {"conference presentations", S::Publications},
        {"national presentations", S::Publications},
        {"international presentations", S::Publications},
        {"book chapters", S::Publications},
        {"books", S::Publications},
        {"academic achievements", S::Publications},
        {"published abstracts", S::Publications},
        {"academic output", S::Publications},
        // Audit and QI, with governance.
        {"audit", S::AuditQi},
        {"audits", S::AuditQi},
        {"clinical audit", S::AuditQi},
        {"audit and quality improvement", S::AuditQi},
        {"quality improvement", S::AuditQi},
        {"qi", S::AuditQi},
        {"qip", S::AuditQi},
        {"qips", S::AuditQi},
        {"quality improvement projects", S::AuditQi},
        {"clinical governance", S::AuditQi},
        {"governance", S::AuditQi},
        {"patient safety", S::AuditQi},
        {"quality and safety", S::AuditQi},
        {"audit and qi", S::AuditQi},
        {"audits and qips", S::AuditQi},
        {"quality improvement and audit", S::AuditQi},
        {"service evaluation", S::AuditQi},
        // Courses.
        {"courses", S::Courses},
        {"courses attended", S::Courses},
        {"postgraduate courses", S::Courses},
        {"training courses", S::Courses},
        {"conferences", S::Courses},
        {"conferences attended", S::Courses},
        {"continuing professional development", S::Courses},
        {"cpd", S::Courses},
        {"professional development", S::Courses},
        {"courses and conferences", S::Courses},
        {"relevant courses", S::Courses},
        {"study days", S::Courses},
        // Certifications.
        {"certifications", S::Certifications},
        {"certificates", S::Certifications},
        {"life support", S::Certifications},
        {"life support courses", S::Certifications},
        {"resuscitation", S::Certifications},
        {"resuscitation training", S::Certifications},
        {"mandatory training", S::Certifications},
        {"licences", S::Certifications},
        {"accreditation", S::Certifications},
        {"accreditations", S::Certifications},
        {"statutory and mandatory training", S::Certifications},
        // Awards.
        {"awards", S::Awards},
        {"prizes", S::Awards},
        {"prizes and distinctions", S::Awards},
        {"honours", S::Awards},
        {"distinctions", S::Awards},
        {"awards and prizes", S::Awards},
        {"prizes and awards", S::Awards},
        {"achievements", S::Awards},
        {"scholarships", S::Awards},
        {"bursaries", S::Awards},
        {"honours and awards", S::Awards},
        {"awards and achievements", S::Awards},
        // Service development.
        {"service development", S::ServiceDevelopment},
        {"service improvement", S::ServiceDevelopment},
        {"innovation", S::ServiceDevelopment},
        {"projects", S::ServiceDevelopment},
        {"guideline development", S::ServiceDevelopment},
        {"guidelines", S::ServiceDevelopment},
        {"guidelines and protocols", S::ServiceDevelopment},
        {"service redesign", S::ServiceDevelopment},
        {"business cases", S::ServiceDevelopment},
        {"service developments", S::ServiceDevelopment},
        // Additional skills and interests.
        {"skills", S::Skills},
        {"additional skills", S::Skills},
        {"other skills", S::Skills},
        {"it skills", S::Skills},
        {"languages", S::Skills},
        {"computer skills", S::Skills},
        {"interests", S::Skills},
        {"personal interests", S::Skills},
        {"hobbies", S::Skills},
        {"hobbies and interests", S::Skills},
        {"interests and hobbies", S::Skills},
        {"extracurricular activities", S::Skills},
        {"outside interests", S::Skills},
        {"outside medicine", S::Skills},
        {"non clinical skills", S::Skills},
        {"information", S::Other},
        {"additional information", S::Other},
        {"other information", S::Other},
        {"miscellaneous", S::Other},
        {"other", S::Other},
    };
    return table;
}

// Words a heading may carry besides the names of its sections.
bool isFiller(const std::string& word) {
    static const char* const kFillers[] = {"and",
                                           "or",
                                           "of",
                                           "in",
                                           "the",
                                           "my",
                                           "other",
                                           "additional",
                                           "relevant",
                                           "selected",
                                           "recent",
                                           "key",
                                           "including",
                                           "with",
                                           "for",
                                           "to",
                                           "previous",
                                           "current",
                                           "major",
                                           "notable",
                                           "list",
                                           "details",
                                           "record",
                                           "history",
                                           "experience",
                                           "activities",
                                           "activity",
                                           "a",
                                           "uk",
                                           "nhs",
                                           "national",
                                           "international",
                                           "regional",
                                           "local",
                                           "undergraduate",
                                           "postgraduate",
                                           "medical",
                                           "clinical",
                                           "professional",
                                           "relevant",
                                           "peer",
                                           "reviewed"};
    return std::find_if(std::begin(kFillers), std::end(kFillers), [&](const char* f) { return word == f; }) !=
           std::end(kFillers);
}

// Lower case, "&" and "/" as "and", other punctuation as spaces, leading numbering dropped.
std::vector<std::string> headingWords(const std::string& text) {
    std::string flat;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '&' || c == '/' || c == '+')
            flat += " and ";
        else if (std::isalnum(c))
            flat += static_cast<char>(std::tolower(c));
        else if (c == '\'')
            continue;
        else if (c >= 0x80)
            flat += static_cast<char>(c);
        else
            flat += ' ';
    }
    std::vector<std::string> words = text::words(flat);
    while (!words.empty() &&
           (std::all_of(words.front().begin(), words.front().end(),
                        [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }) ||
            words.front() == "section" || (words.front().size() == 1 && words.size() > 1)))
        words.erase(words.begin());
    return words;
}

std::vector<std::string> split(const char* phrase) {
    return text::words(phrase);
}

// Keywords that point an item to a section, with how strongly.
struct Keyword {
    const char* text;
    int weight;
};

const std::map<Section, std::vector<Keyword>>& keywords() {
    static const std::map<Section, std::vector<Keyword>> table{
        {S::Summary,
         {{"i am", 2},
          {"i have", 1},
          {"my aim", 3},
          {"i enjoy", 2},
          {"passionate", 2},
          {"seeking", 2},
          {"motivated", 2},
          {"enthusiastic", 2},
          {"aspiring", 2},
          {"i hope", 2},
          {"i wish", 2}}},
        {S::Qualifications,
         {{"mbchb", 4},
          {"mbbs", 4},
          {"mb chb", 4},
          {"bmbs", 4},
          {"bm bs", 4},
          {"bsc", 3},
          {"bmedsci", 3},
          {"msc", 3},
          {"mres", 3},
          {"mphil", 2},
          {"mrcp", 4},
          {"mrcs", 4},
          {"frcs", 4},
          {"frca", 4},
          {"mrcog", 4},
          {"mrcpch", 4},
          {"mrcem", 4},
          {"frcem", 4},
          {"frcr", 4},
          {"mrcpsych", 4},
          {"mrcgp", 4},
          {"frcp", 4},
          {"frcophth", 4},
          {"diploma", 2},
          {"dtm h", 3},
          {"university of", 2},
          {"medical school", 2},
          {"degree", 2},
          {"first class", 2},
          {"bachelor", 3},
          {"master of", 3},
          {"gmc registration", 3},
          {"licence to practise", 3},
          {"full registration", 3},
          {"part 1", 2},
          {"part a", 2},
          {"part 2", 2},
          {"paces", 3},
          {"primary frca", 4},
          {"final frca", 4},
          {"membership", 2},
          {"fellowship of the royal college", 4}}},
        {S::Training,
         {{"arcp", 4},
          {"outcome 1", 3},
          {"training programme", 3},
          {"deanery", 3},
          {"national training number", 4},
          {"ntn", 3},
          {"run through", 2},
          {"core surgical training", 3},
          {"core medical training", 3},
          {"internal medicine training", 3},
          {"accs", 3},
          {"foundation programme", 3},
          {"cct", 2},
          {"eportfolio", 2},
          {"workplace based assessments", 3},
          {"curriculum", 2},
          {"training post", 3},
          {"training rotation", 3}}},
        {S::CareerHistory,
         {{"consultant", 2},
          {"registrar", 2},
          {"specialty registrar", 3},
          {"senior house officer", 3},
          {"sho", 2},
          {"clinical fellow", 3},
          {"specialty doctor", 3},
          {"trust grade", 3},
          {"locum", 2},
          {"fy1", 2},
          {"fy2", 2},
          {"f1", 2},
          {"f2", 2},
          {"ct1", 2},
          {"ct2", 2},
          {"ct3", 2},
          {"st1", 2},
          {"st2", 2},
          {"st3", 2},
          {"st4", 2},
          {"st5", 2},
          {"st6", 2},
          {"st7", 2},
          {"st8", 2},
          {"foundation year", 2},
          {"hospital", 1},
          {"nhs trust", 2},
          {"foundation trust", 2},
          {"health board", 2},
          {"infirmary", 1},
          {"house officer", 2},
          {"staff grade", 3},
          {"present", 1},
          {"junior doctor", 2}}},
        {S::ClinicalExperience,
         {{"on call", 2},
          {"acute take", 3},
          {"medical take", 3},
          {"ward", 1},
          {"wards", 1},
          {"clinics", 1},
          {"clinic", 1},
          {"patients", 1},
          {"emergency department", 1},
          {"acutely unwell", 3},
          {"night shifts", 2},
          {"outpatient", 2},
          {"inpatients", 2},
          {"referrals", 1},
          {"resus", 2},
          {"high dependency", 2}}},
        {S::SpecialtyExperience,
         {{"special interest", 4},
          {"subspecialty", 4},
          {"sub specialty", 4},
          {"specialist interest", 4},
          {"interest in", 2},
          {"tertiary", 2},
          {"specialist clinic", 3},
          {"sub speciality", 4}}},
        {S::OperativeExperience,
         {{"logbook", 4},
          {"procedures", 2},
          {"procedure", 2},
          {"performed", 2},
          {"independently", 2},
          {"assisted", 1},
          {"laparoscopic", 3},
          {"appendicectomy", 3},
          {"appendicectomies", 3},
          {"cholecystectomy", 3},
          {"cholecystectomies", 3},
          {"hernia", 3},
          {"laparotomy", 3},
          {"laparotomies", 3},
          {"intubation", 3},
          {"intubations", 3},
          {"chest drain", 3},
          {"chest drains", 3},
          {"lumbar puncture", 3},
          {"lumbar punctures", 3},
          {"central line", 3},
          {"central lines", 3},
          {"arterial line", 2},
          {"endoscopy", 3},
          {"colonoscopy", 3},
          {"gastroscopy", 3},
          {"gastroscopies", 3},
          {"bronchoscopy", 3},
          {"arthroplasty", 3},
          {"fixation", 2},
          {"caesarean", 3},
          {"caesarean sections", 3},
          {"pleural", 2},
          {"cases", 1},
          {"operative", 3},
          {"theatre", 2},
          {"cannulation", 2},
          {"suturing", 2},
          {"epidural", 3},
          {"epidurals", 3},
          {"cardioversion", 3},
          {"paracentesis", 3},
          {"ascitic", 3},
          {"joint aspiration", 3},
          {"echocardiography", 2},
          {"ogd", 3},
          {"ercp", 3},
          {"angiography", 3},
          {"pacing", 2}}},
        {S::Leadership,
         {{"led", 2},
          {"lead", 2},
          {"leader", 2},
          {"leadership", 3},
          {"chair", 3},
          {"chaired", 3},
          {"committee", 3},
          {"representative", 3},
          {"rep", 2},
          {"rota coordinator", 3},
          {"rota co ordinator", 3},
          {"rota", 2},
          {"organised", 2},
          {"organized", 2},
          {"president", 3},
          {"secretary", 2},
          {"treasurer", 3},
          {"board", 2},
          {"steering group", 3},
          {"coordinator", 2},
          {"co ordinator", 2},
          {"chief registrar", 3},
          {"management", 2},
          {"managed", 1},
          {"trainee representative", 3}}},
        {S::Teaching,
         {{"taught", 3},
          {"teaching", 3},
          {"teach", 2},
          {"tutor", 3},
          {"tutorial", 3},
          {"tutorials", 3},
          {"lecture", 3},
          {"lectures", 3},
          {"lecturer", 3},
          {"simulation", 2},
          {"mentor", 3},
          {"mentoring", 3},
          {"medical students", 3},
          {"students", 2},
          {"osce", 3},
          {"osces", 3},
          {"examiner", 3},
          {"bedside teaching", 3},
          {"educational supervisor", 3},
          {"faculty", 3},
          {"instructor", 3},
          {"teaching programme", 3},
          {"junior doctors", 1},
          {"pgcert", 1},
          {"pg cert", 1}}},
        {S::Research,
         {{"research", 3},
          {"trial", 3},
          {"trials", 3},
          {"investigator", 3},
          {"principal investigator", 3},
          {"recruited", 3},
          {"recruitment", 2},
          {"phd", 2},
          {"md res", 3},
          {"cohort", 2},
          {"systematic review", 2},
          {"meta analysis", 2},
          {"grant", 3},
          {"funding", 2},
          {"funded", 2},
          {"nihr", 3},
          {"ethics approval", 3},
          {"data collection", 2},
          {"study", 2},
          {"dissertation", 2},
          {"thesis", 2},
          {"research fellow", 3},
          {"academic clinical fellow", 3}}},
        {S::Publications,
         {{"et al", 5},        {"doi", 5},         {"pmid", 5},         {"journal", 3},
          {"bmj", 3},          {"lancet", 3},      {"published", 3},    {"publication", 3},
          {"in press", 3},     {"abstract", 3},    {"poster", 4},       {"oral presentation", 4},
          {"presented at", 4}, {"presented", 2},   {"presentation", 3}, {"annual meeting", 3},
          {"congress", 2},     {"proceedings", 3}, {"case report", 3},  {"vol", 2},
          {"editorial", 2},    {"chapter", 3},     {"asm", 2},          {"annual scientific meeting", 3}}},
        {S::AuditQi,
         {{"audit", 4},
          {"re audit", 4},
          {"reaudit", 4},
          {"quality improvement", 4},
          {"qip", 4},
          {"qi project", 4},
          {"pdsa", 4},
          {"closed the loop", 4},
          {"closed loop", 3},
          {"compliance", 3},
          {"nice guidance", 2},
          {"improvement", 2},
          {"governance", 3},
          {"incident", 2},
          {"datix", 3},
          {"morbidity and mortality", 3},
          {"patient safety", 3},
          {"baseline", 2}}},
        {S::Courses,
         {{"course", 4},
          {"courses", 4},
          {"attended", 3},
          {"workshop", 2},
          {"conference", 2},
          {"study day", 3},
          {"webinar", 2},
          {"masterclass", 3},
          {"cpd", 3},
          {"e learning", 3},
          {"training day", 3},
          {"symposium", 2},
          {"bootcamp", 3},
          {"boot camp", 3}}},
        {S::Certifications,
         {{"als", 5},
          {"bls", 5},
          {"ils", 5},
          {"atls", 5},
          {"apls", 5},
          {"epals", 5},
          {"epls", 5},
          {"pals", 5},
          {"nls", 5},
          {"ccrisp", 5},
          {"certificate", 3},
          {"certified", 3},
          {"certification", 3},
          {"accredited", 3},
          {"accreditation", 3},
          {"provider", 2},
          {"gcp", 5},
          {"good clinical practice", 5},
          {"resuscitation council", 5},
          {"life support", 5},
          {"safeguarding", 3},
          {"valid until", 3},
          {"expires", 3},
          {"expiry", 3}}},
        {S::Awards,
         {{"prize", 5},
          {"prizes", 5},
          {"award", 5},
          {"awarded", 3},
          {"awards", 5},
          {"winner", 4},
          {"won", 3},
          {"medal", 5},
          {"distinction", 4},
          {"merit", 3},
          {"scholarship", 4},
          {"bursary", 4},
          {"commendation", 4},
          {"honours", 2},
          {"runner up", 4},
          {"highly commended", 4},
          {"nominated", 3},
          {"nomination", 3}}},
        {S::ServiceDevelopment,
         {{"established", 3},   {"set up", 3},         {"introduced", 3},    {"developed", 2},
          {"implemented", 3},   {"new service", 4},    {"new pathway", 4},   {"pathway", 2},
          {"business case", 4}, {"guideline", 3},      {"guidelines", 3},    {"protocol", 3},
          {"proforma", 3},      {"redesign", 4},       {"redesigned", 4},    {"service", 2},
          {"innovation", 3},    {"virtual clinic", 4}, {"one stop", 3},      {"streamlined", 3},
          {"rolled out", 3},    {"trust wide", 2},     {"waiting times", 3}, {"bed days", 3},
          {"cost saving", 4}}},
        {S::Skills,
         {{"fluent", 4},      {"language", 3},   {"languages", 4},    {"native", 2},   {"conversational", 3},
          {"spanish", 2},     {"french", 2},     {"german", 2},       {"urdu", 2},     {"hindi", 2},
          {"punjabi", 2},     {"arabic", 2},     {"mandarin", 2},     {"polish", 2},   {"microsoft", 3},
          {"excel", 3},       {"powerpoint", 3}, {"spss", 3},         {"stata", 3},    {"python", 3},
          {"programming", 3}, {"coding", 2},     {"it skills", 4},    {"computer", 2}, {"driving licence", 3},
          {"hobbies", 4},     {"interests", 2},  {"marathon", 3},     {"running", 2},  {"music", 2},
          {"piano", 3},       {"volunteer", 2},  {"volunteering", 2}, {"charity", 2},  {"football", 3},
          {"cricket", 3},     {"choir", 3},      {"climbing", 2},     {"cycling", 2}}},
    };
    return table;
}

// The item as words separated by single spaces, with a space at each end, so that every
// keyword is found only as whole words.
std::string wordForm(const std::string& item) {
    std::string out = " ";
    for (char c : item) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (std::isalnum(u) || u >= 0x80)
            out += static_cast<char>(std::tolower(u));
        else if (out.back() != ' ')
            out += ' ';
    }
    if (out.back() != ' ')
        out += ' ';
    return out;
}

const char* const kMonths[] = {"jan",  "january", "feb",    "february", "mar",  "march",
                               "apr",  "april",   "may",    "jun",      "june", "jul",
                               "july", "aug",     "august", "sep",      "sept", "september",
                               "oct",  "october", "nov",    "november", "dec",  "december"};

bool isYear(const std::string& t) {
    return t.size() == 4 && (text::startsWith(t, "19") || text::startsWith(t, "20")) &&
           std::all_of(t.begin(), t.end(),
                       [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

// A token of a date: a year, a month, 08/2019, 2019-21, "present".
bool isDateToken(const std::string& raw) {
    std::string t;
    for (char c : raw)
        if (c != '(' && c != ')' && c != ',' && c != ':' && c != '.' && c != '[' && c != ']')
            t += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (t.empty())
        return false;
    if (isYear(t))
        return true;
    for (const char* m : kMonths)
        if (t == m)
            return true;
    // 08/2019, 1/8/2019, 2019-2021, 2019–21
    bool digits = false, separator = false;
    for (std::size_t i = 0; i < t.size();) {
        const unsigned char c = static_cast<unsigned char>(t[i]);
        if (std::isdigit(c)) {
            digits = true;
            ++i;
        } else if (c == '/' || c == '-') {
            separator = true;
            ++i;
        } else if (t.compare(i, 3, "\xE2\x80\x93") == 0 || t.compare(i, 3, "\xE2\x80\x94") == 0) {
            separator = true;
            i += 3;
        } else {
            return false;
        }
    }
    return digits && separator && t.size() >= 5;
}

bool isDateConnector(const std::string& t) {
    const std::string l = text::lower(t);
    return l == "-" || l == "to" || l == "\xE2\x80\x93" || l == "\xE2\x80\x94" || l == "present" ||
           l == "present)" || l == "current" || l == "now" || l == "date" || l == "ongoing" || l == "|" ||
           l == ":" || l == "since";
}

bool startsWithDate(const std::string& line) {
    const std::vector<std::string> w = text::words(line);
    if (w.empty() || !isDateToken(w[0]))
        return false;
    // "May" alone opens ordinary sentences too; a month needs a year after it.
    std::string first = text::lower(w[0]);
    if (!std::isdigit(static_cast<unsigned char>(first[0])) && first[0] != '(')
        return w.size() > 1 && isDateToken(w[1]) && std::isdigit(static_cast<unsigned char>(w[1][0]));
    return true;
}

bool onlyDate(const std::string& line) {
    const std::vector<std::string> w = text::words(line);
    bool any = false;
    for (const std::string& t : w) {
        if (isDateToken(t))
            any = true;
        else if (!isDateConnector(t))
            return false;
    }
    return any;
}

// Strips a list marker: bullets, dashes, "1.", "(a)", "[3]", "iv)". Returns true when there was one.
bool stripMarker(std::string& line) {
    static const char* const kBullets[] = {"\xE2\x80\xA2",
                                           "\xC2\xB7",
                                           "\xE2\x96\xAA",
                                           "\xE2\x80\xA3",
                                           "\xE2\x97\xA6",
                                           "\xE2\x97\x8B",
                                           "\xE2\x97\x8F",
                                           "\xE2\x96\xA0",
                                           "\xE2\x96\xA1",
                                           "\xE2\x9E\xA2",
                                           "\xE2\x96\xBA",
                                           "\xEF\x82\xA7",
                                           "\xEF\x82\xB7",
                                           "\xE2\x9C\x93",
                                           "\xE2\x9C\x94",
                                           "\xE2\x80\x93 ",
                                           "\xE2\x80\x94 ",
                                           "- ",
                                           "* ",
                                           "> ",
                                           "o "};
    for (const char* b : kBullets) {
        if (text::startsWith(line, b)) {
            line = text::squeeze(line.substr(std::string_view(b).size()));
            return true;
        }
    }
    // Numbers: "1." "1)" "(1)" "[1]" "a)" "iv."
    std::size_t i = 0;
    const bool open = !line.empty() && (line[0] == '(' || line[0] == '[');
    if (open)
        ++i;
    const std::size_t start = i;
    while (i < line.size() && i - start < 4 && std::isalnum(static_cast<unsigned char>(line[i])))
        ++i;
    if (i == start || i >= line.size())
        return false;
    const std::string token = text::lower(line.substr(start, i - start));
    const bool number = std::all_of(token.begin(), token.end(),
                                    [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
    const bool roman =
        std::all_of(token.begin(), token.end(), [](char c) { return c == 'i' || c == 'v' || c == 'x'; });
    const bool letter = token.size() == 1 && std::isalpha(static_cast<unsigned char>(token[0]));
    const char close = line[i];
    const bool closes = open ? (close == ')' || close == ']') : (close == '.' || close == ')');
    if (!(number || roman || letter) || !closes || (number && token.size() == 4))
        return false;
    // "1.5 mg" is not a marker: a marker is followed by a space.
    if (i + 1 < line.size() && line[i + 1] != ' ')
        return false;
    line = text::squeeze(line.substr(i + 1));
    return true;
}

// A table row reads as one entry: its cells in order, the date cell first when it is one.
std::string rowText(const std::string& row) {
    std::vector<std::string> cells;
    std::size_t from = 0;
    while (from <= row.size()) {
        std::size_t bar = row.find(" | ", from);
        if (bar == std::string::npos)
            bar = row.size();
        cells.push_back(text::squeeze(row.substr(from, bar - from)));
        from = bar + 3;
    }
    std::string out;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (cells[i].empty())
            continue;
        if (out.empty())
            out = cells[i];
        else
            out += (i == 1 && onlyDate(cells[0]) ? ": " : ", ") + cells[i];
    }
    return out;
}

std::size_t characters(const std::string& s) {
    return static_cast<std::size_t>(std::count_if(
        s.begin(), s.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// Items longer than the editor takes are split at sentence ends, or failing that at a space.
std::vector<std::string> limitLength(const std::string& item) {
    std::vector<std::string> out;
    std::string rest = item;
    while (characters(rest) > kMaxItemCharacters) {
        std::size_t byteLimit = 0, count = 0;
        while (byteLimit < rest.size() && count < kMaxItemCharacters) {
            ++byteLimit;
            while (byteLimit < rest.size() && (static_cast<unsigned char>(rest[byteLimit]) & 0xC0) == 0x80)
                ++byteLimit;
            ++count;
        }
        std::size_t cut = rest.rfind(". ", byteLimit);
        if (cut == std::string::npos || cut < byteLimit / 3) {
            cut = rest.rfind(' ', byteLimit);
            if (cut == std::string::npos || cut == 0)
                cut = byteLimit;
        } else {
            ++cut; // keep the full stop
        }
        out.push_back(text::squeeze(rest.substr(0, cut)));
        rest = text::squeeze(rest.substr(cut));
    }
    if (!rest.empty())
        out.push_back(rest);
    return out;
}

struct Pending {
    std::string text;
    std::optional<Section> section; // none: under no known heading
    std::vector<Section> alsoNamed;
    bool open = false;
    // Opened by a bullet typed into the text (not a list paragraph): the lines after it that
    // have none belong to it.
    bool bulleted = false;
};
} // namespace

std::optional<HeadingMatch> matchHeading(const std::string& raw) {
    std::string headingText = text::squeeze(raw);
    while (!headingText.empty() &&
           (headingText.back() == ':' || headingText.back() == '.' || headingText.back() == '-'))
        headingText.pop_back();
    const std::vector<std::string> words = headingWords(headingText);
    if (words.empty() || words.size() > 9)
        return std::nullopt;
    // Longest phrases first, each word used once; the sections in the order the heading names them.
    std::vector<bool> used(words.size(), false);
    std::vector<std::pair<std::size_t, std::optional<Section>>> found;
    std::vector<const Phrase*> ordered;
    for (const Phrase& p : phrases())
        ordered.push_back(&p);
    std::stable_sort(ordered.begin(), ordered.end(), [](const Phrase* a, const Phrase* b) {
        return split(a->words).size() > split(b->words).size();
    });
    for (const Phrase* p : ordered) {
        const std::vector<std::string> pw = split(p->words);
        for (std::size_t i = 0; i + pw.size() <= words.size(); ++i) {
            bool match = true;
            for (std::size_t k = 0; k < pw.size() && match; ++k)
                match = !used[i + k] && words[i + k] == pw[k];
            if (!match)
                continue;
            for (std::size_t k = 0; k < pw.size(); ++k)
                used[i + k] = true;
            found.emplace_back(i, p->section);
        }
    }
    if (found.empty())
        return std::nullopt;
    int stray = 0;
    for (std::size_t i = 0; i < words.size(); ++i)
        if (!used[i] && !isFiller(words[i]))
            ++stray;
    if (stray > 0)
        return std::nullopt;
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    HeadingMatch match;
    if (!found.front().second) {
        match.leaveOut = true;
        return match;
    }
    match.section = found.front().second;
    for (std::size_t i = 1; i < found.size(); ++i)
        if (found[i].second && *found[i].second != *match.section &&
            std::find(match.alsoNamed.begin(), match.alsoNamed.end(), *found[i].second) ==
                match.alsoNamed.end())
            match.alsoNamed.push_back(*found[i].second);
    return match;
}

std::optional<Section> classifyByContent(const std::string& item, const std::vector<Section>& candidates) {
    const std::string form = wordForm(item);
    std::optional<Section> best;
    int bestScore = 0;
    for (const auto& [section, list] : keywords()) {
        if (!candidates.empty() &&
            std::find(candidates.begin(), candidates.end(), section) == candidates.end())
            continue;
        int score = 0;
        for (const Keyword& k : list)
            if (form.find(" " + std::string(k.text) + " ") != std::string::npos)
                score += k.weight;
        // A first-person paragraph of some length is how a personal statement reads.
        if (section == S::Summary && text::words(item).size() >= 25 && form.find(" i ") != std::string::npos)
            score += 3;
        if (section == S::CareerHistory && startsWithDate(item) && score > 0)
            score += 2;
        if (score > bestScore) {
            bestScore = score;
            best = section;
        }
    }
    return bestScore >= 2 ? best : std::nullopt;
}

std::vector<SortedItem> sortIntoSections(const std::vector<DocLine>& lines) {
    std::vector<SortedItem> out;
    Pending pending;
    std::optional<Section> current;
    std::vector<Section> currentAlso;
    bool leavingOut = false;
    bool seenHeading = false;
    bool seenContent = false;

    auto flush = [&]() {
        if (!pending.open)
            return;
        pending.open = false;
        const std::string itemText = text::squeeze(pending.text);
        if (text::letterCount(itemText) < 2)
            return;
        Section section = S::Other;
        if (pending.section) {
            section = *pending.section;
            if (!pending.alsoNamed.empty()) {
                std::vector<Section> candidates{section};
                candidates.insert(candidates.end(), pending.alsoNamed.begin(), pending.alsoNamed.end());
                section = classifyByContent(itemText, candidates).value_or(section);
            }
        } else {
            section = classifyByContent(itemText).value_or(S::Other);
        }
        for (std::string& part : limitLength(itemText))
            if (out.size() < kMaxItems)
                out.push_back({section, std::move(part)});
    };
    auto start = [&](const std::string& t) {
        flush();
        pending = {t, current, currentAlso, true};
    };

    for (const DocLine& line : lines) {
        std::string t = text::squeeze(line.text);
        if (t.empty())
            continue;
        if (!seenHeading && contact::isTitleLine(t))
            continue;
        const std::vector<std::string> w = text::words(t);

        // A heading: the words name sections and nothing else, or a styled line that names them.
        const auto heading = matchHeading(t);
        if (heading && (w.size() <= 6 || line.kind == DocLine::Kind::Heading || line.emphasised)) {
            flush();
            seenHeading = true;
            leavingOut = heading->leaveOut;
            current = heading->section;
            currentAlso = heading->alsoNamed;
            continue;
        }
        // "Languages: English, Urdu" — a heading and its first entry on one line.
        const std::size_t colon = t.find(':');
        if (colon != std::string::npos && colon > 0 && colon < 60 && line.kind != DocLine::Kind::TableRow) {
            const auto inline_ = matchHeading(t.substr(0, colon));
            if (inline_) {
                flush();
                seenHeading = true;
                leavingOut = inline_->leaveOut;
                current = inline_->section;
                currentAlso = inline_->alsoNamed;
                t = text::squeeze(t.substr(colon + 1));
                if (t.empty() || leavingOut)
                    continue;
                stripMarker(t);
                start(t);
                continue;
            }
        }
        if (leavingOut)
            continue;
        // The name at the head of the CV identifies the candidate and is no part of the profile.
        if (!seenHeading && !seenContent) {
            seenContent = true;
            if (contact::looksLikeName(t))
                continue;
        }
        seenContent = true;

        if (line.kind == DocLine::Kind::TableRow) {
            start(rowText(t));
            continue;
        }
        const bool marked = stripMarker(t);
        if (t.empty())
            continue;
        const bool dated = startsWithDate(t);
        const bool lowerStart = std::islower(static_cast<unsigned char>(t[0])) != 0;
        // A line without its own bullet under a bulleted entry, with no gap, carries the entry on.
        const bool underBullet = pending.open && pending.bulleted && !line.gapBefore;
        const bool carriesOn = pending.open && !marked && !dated && line.kind == DocLine::Kind::Paragraph &&
                               (line.continues || underBullet || (lowerStart && !line.gapBefore));
        if (carriesOn) {
            pending.text += " " + t;
            continue;
        }
        // A date on a line of its own belongs to the entry that follows it.
        if (pending.open && onlyDate(pending.text) && !marked && !onlyDate(t)) {
            pending.text += ": " + t;
            continue;
        }
        start(t);
        pending.bulleted = marked && line.kind == DocLine::Kind::Paragraph;
    }
    flush();
    return out;
}

} // namespace cv
