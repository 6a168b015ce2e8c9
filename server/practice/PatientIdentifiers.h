#pragma once
#include <string>
#include <string_view>
#include <vector>

// Finds what could identify a patient in an answer, so that it is refused before it is stored.
// Kinds, in this order: nhs_number, date_of_birth, postcode, phone_number, email, hospital_number.
// Each kind appears at most once. `currentYear` decides which full dates are old enough to be a
// date of birth rather than the date of an event the candidate describes.
namespace practice {
std::vector<std::string> patientIdentifierKinds(std::string_view text, int currentYear);
// The NHS number check digit (modulus 11) of ten digits.
bool validNhsNumber(std::string_view tenDigits);
} // namespace practice
