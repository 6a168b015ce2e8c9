#include "practice/PatientIdentifiers.h"

#include <gtest/gtest.h>

using practice::patientIdentifierKinds;

namespace {
constexpr int kYear = 2026;

struct Case {
    const char* text;
    std::vector<std::string> kinds;
};

// Real-looking identifiers, each of which must be named, and text that must not be.
const Case kCases[] = {
    {"His NHS number is 943 476 5919 and he lives alone.", {"nhs_number"}},
    {"NHS no. 9434765919 on the wristband.", {"nhs_number"}},
    {"NHS 943-476-5919.", {"nhs_number"}},
    {"Born 12/03/1956, she was admitted with sepsis.", {"date_of_birth"}},
    {"DOB: 3 March 1961.", {"date_of_birth"}},
    {"A man with date of birth 04.11.2001 came in.", {"date_of_birth"}},
    {"She was seen on 01/02/1998 in clinic.", {"date_of_birth"}},
    {"He lives at SW1A 1AA near the hospital.", {"postcode"}},
    {"Her address was in M1 1AE.", {"postcode"}},
    {"Postcode B33 8TH.", {"postcode"}},
    {"Call his wife on 07700 900123.", {"phone_number"}},
    {"The ward number is 020 7946 0018.", {"phone_number"}},
    {"Reach her on +44 7700 900123.", {"phone_number"}},
    {"Email him at john.smith@example.com please.", {"email"}},
    {"Hospital number 1234567 was on the form.", {"hospital_number"}},
    {"MRN: A123456.", {"hospital_number"}},
    {"The label read RX1234567.", {"hospital_number"}},
    {"NHS number 943 476 5919, born 12/03/1956, at SW1A 1AA, phone 07700 900123, a@b.co.uk, MRN 7654321",
     {"nhs_number", "date_of_birth", "postcode", "phone_number", "email", "hospital_number"}},
    // Innocent clinical and career text.
    {"I became an ST3 in 2023 and moved to respiratory.", {}},
    {"We missed a 4-hour target twice that week.", {}},
    {"I followed NICE NG51 for sepsis.", {}},
    {"She had 0.9% saline at 125 ml/h.", {}},
    {"I have worked in the NHS for 10 years.", {}},
    {"I followed GMC guidance on consent.", {}},
    {"From 2019-2023 I was a clinical fellow.", {}},
    {"I worked there from 2019 to 2023.", {}},
    {"I gave 500 mg amoxicillin three times a day and 40mg omeprazole.", {}},
    {"The patient in bed 12 on ward 7B deteriorated.", {}},
    {"On 14/06/2024 we held the first teaching session.", {}},
    {"On 3 March 2022 we re-audited.", {}},
    {"Her NEWS2 was 7 and lactate 4.2 mmol/L.", {}},
    {"An invalid checksum 943 476 5918 is just a number.", {}},
    {"We saw 1200 patients, 35% of them over 80.", {}},
    {"x2 5mg doses were given.", {}},
    {"Audit cycle 2 of 3, version 1.2.3.", {}},
};

// Shown by the text, so a failing row names itself.
void PrintTo(const Case& c, std::ostream* out) {
    *out << '"' << c.text << '"';
}

class PatientIdentifierTable : public ::testing::TestWithParam<Case> {};
} // namespace

TEST_P(PatientIdentifierTable, NamesExactlyTheKindsPresent) {
    EXPECT_EQ(patientIdentifierKinds(GetParam().text, kYear), GetParam().kinds) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(PatientIdentifiers, PatientIdentifierTable, ::testing::ValuesIn(kCases));

TEST(NhsNumberCheck, ModulusElevenDecides) {
    EXPECT_TRUE(practice::validNhsNumber("9434765919"));
    EXPECT_FALSE(practice::validNhsNumber("9434765918"));
    EXPECT_FALSE(practice::validNhsNumber("943476591"));
    EXPECT_FALSE(practice::validNhsNumber("94347659x9"));
    // A remainder that gives check digit 10 is never a valid number, whatever the last digit.
    for (char last = '0'; last <= '9'; ++last)
        EXPECT_FALSE(practice::validNhsNumber(std::string("000000006") + last)) << last;
}

TEST(PatientIdentifierLimits, LongRunsAreCheckedWithoutExhaustingTheStack) {
    const std::string letters(20000, 'a');
    EXPECT_TRUE(patientIdentifierKinds(letters, kYear).empty());
    EXPECT_TRUE(patientIdentifierKinds(letters + "@" + letters, kYear).empty());
    EXPECT_TRUE(patientIdentifierKinds("1" + std::string(20000, ' ') + "March 1950", kYear).empty());
    EXPECT_EQ(patientIdentifierKinds(letters + " a@b.com", kYear), std::vector<std::string>{"email"});
}
