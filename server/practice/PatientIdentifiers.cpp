#include "practice/PatientIdentifiers.h"

#include <algorithm>
#include <regex>

namespace practice {
namespace {

std::string digitsOf(const std::string& text) {
    std::string out;
    for (const char c : text)
        if (std::isdigit(static_cast<unsigned char>(c)))
            out.push_back(c);
    return out;
}

// Runs of digits, possibly grouped by single spaces or hyphens, that are not part of a longer
// number or a decimal: "943 476 5919", "9434765919", "07700-900123".
std::vector<std::string> digitGroups(const std::string& text) {
    static const std::regex group(R"((^|[^0-9.,/])(\+?[0-9](?:[ -]?[0-9]){8,12})(?![0-9]|[.,][0-9]))");
    std::vector<std::string> out;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), group); it != std::sregex_iterator(); ++it)
        out.push_back((*it)[2].str());
    return out;
}

bool hasNhsNumber(const std::vector<std::string>& groups) {
    return std::any_of(groups.begin(), groups.end(), [](const std::string& g) {
        const std::string d = digitsOf(g);
        return g.front() != '+' && d.size() == 10 && validNhsNumber(d);
    });
}

bool hasPhoneNumber(const std::vector<std::string>& groups) {
    return std::any_of(groups.begin(), groups.end(), [](const std::string& g) {
        const std::string d = digitsOf(g);
        if (g.front() == '+')
            return d.rfind("44", 0) == 0 && (d.size() == 12 || d.size() == 11);
        // UK numbers are eleven digits with a leading 0 (01, 02, 03, 07, 08).
        return d.size() == 11 && d[0] == '0' && std::string("12378").find(d[1]) != std::string::npos;
    });
}

int monthNumber(std::string name) {
    static const char* const months[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                         "jul", "aug", "sep", "oct", "nov", "dec"};
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    for (int i = 0; i < 12; ++i)
        if (name.rfind(months[i], 0) == 0)
            return i + 1;
    return 0;
}

int fullYear(const std::string& year, int currentYear) {
    int y = std::stoi(year);
    if (year.size() == 2)
        y += (2000 + y > currentYear) ? 1900 : 2000;
    return y;
}

// A full date (day, month and year) is a date of birth when a birth word stands just before it,
// or when it lies more than sixteen years back: candidates date their own recent work, not events
// of their childhood, and the year alone ("in 2019", "2019-2023") is never enough.
bool hasDateOfBirth(const std::string& text, int currentYear) {
    static const std::regex numeric(
        R"((^|[^0-9])([0-3]?[0-9])[/.-]([01]?[0-9])[/.-]([0-9]{4}|[0-9]{2})(?![0-9]))");
    static const std::regex written(
        R"((^|[^0-9])([0-3]?[0-9])(?:st|nd|rd|th)?\s{1,3}(jan|feb|mar|apr|may|jun|jul|aug|sep|sept|oct|nov|dec)[a-z]{0,6}\.?,?\s{1,3}([0-9]{4})(?![0-9]))",
        std::regex::icase);
    static const std::regex birthWord(R"((born|d\.?o\.?b\.?|date of birth|birthday)\W*(on\W*)?$)",
                                      std::regex::icase);
    auto check = [&](const std::smatch& m, int day, int month) {
        if (day < 1 || day > 31 || month < 1 || month > 12)
            return false;
        const int year = fullYear(m[4].str(), currentYear);
        const std::size_t start = static_cast<std::size_t>(m.position(2));
        const std::string before = text.substr(start > 30 ? start - 30 : 0, start > 30 ? 30 : start);
        return std::regex_search(before, birthWord) || year <= currentYear - 16;
    };
    for (auto it = std::sregex_iterator(text.begin(), text.end(), numeric); it != std::sregex_iterator();
         ++it)
        if (check(*it, std::stoi((*it)[2].str()), std::stoi((*it)[3].str())))
            return true;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), written); it != std::sregex_iterator();
         ++it)
        if (check(*it, std::stoi((*it)[2].str()), monthNumber((*it)[3].str())))
            return true;
    return false;
}

// Postcodes as they are written, in capitals: outward code, a space or none, then a digit and two
// letters of the inward alphabet. Lower case is left alone so that "x2 5mg" stays a dose.
bool hasPostcode(const std::string& text) {
    static const std::regex postcode(
        R"((^|[^A-Za-z0-9])(GIR ?0AA|[A-Z]{1,2}[0-9][A-Z0-9]? ?[0-9][ABD-HJLNP-UW-Z]{2})(?![A-Za-z0-9]))");
    return std::regex_search(text, postcode);
}

// Checked word by word: the standard library's regex recurses once per character matched, so an
// unbounded pattern over a 20,000-character run could exhaust the stack.
bool hasEmail(const std::string& text) {
    static const std::regex email(
        R"([A-Za-z0-9._%+-]{1,64}@[A-Za-z0-9-]{1,63}(\.[A-Za-z0-9-]{1,63}){0,8}\.[A-Za-z]{2,24})");
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find_first_of(" \t\r\n", start);
        if (end == std::string::npos)
            end = text.size();
        const std::string_view word(text.data() + start, end - start);
        if (word.find('@') != std::string_view::npos && word.size() <= 320 &&
            std::regex_search(std::string(word), email))
            return true;
        start = end + 1;
    }
    return false;
}

// A hospital number named as one ("hospital number 1234567", "MRN: A123456"), or the common
// shape of letters followed by six to eight digits ("RX1234567").
bool hasHospitalNumber(const std::string& text) {
    static const std::regex named(
        R"((hospital (number|no\.?)|\bmrn\b|\bunit number|\bcase number|\bpatient (number|id))\W{0,3}[A-Z]{0,3}[0-9]{5,})",
        std::regex::icase);
    static const std::regex shaped(R"((^|[^A-Za-z0-9])[A-Z]{1,3}[0-9]{6,8}(?![A-Za-z0-9]))");
    return std::regex_search(text, named) || std::regex_search(text, shaped);
}

} // namespace

bool validNhsNumber(std::string_view d) {
    if (d.size() != 10 ||
        !std::all_of(d.begin(), d.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
        return false;
    int sum = 0;
    for (int i = 0; i < 9; ++i)
        sum += (d[static_cast<std::size_t>(i)] - '0') * (10 - i);
    int check = 11 - sum % 11;
    if (check == 11)
        check = 0;
    return check != 10 && check == d[9] - '0';
}

std::vector<std::string> patientIdentifierKinds(std::string_view input, int currentYear) {
    const std::string text(input);
    const std::vector<std::string> groups = digitGroups(text);
    std::vector<std::string> kinds;
    if (hasNhsNumber(groups))
        kinds.emplace_back("nhs_number");
    if (hasDateOfBirth(text, currentYear))
        kinds.emplace_back("date_of_birth");
    if (hasPostcode(text))
        kinds.emplace_back("postcode");
    if (hasPhoneNumber(groups))
        kinds.emplace_back("phone_number");
    if (hasEmail(text))
        kinds.emplace_back("email");
    if (hasHospitalNumber(text))
        kinds.emplace_back("hospital_number");
    return kinds;
}

} // namespace practice
