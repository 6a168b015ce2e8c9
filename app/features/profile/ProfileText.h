#pragma once

#include "domain/profile/CvDocument.h"
#include "domain/profile/ProfessionalProfile.h"

#include <QDateTime>
#include <QList>
#include <QString>

// The profile screen's sentences that depend on values, kept apart so each can be checked alone.
namespace ProfileText {

// A date as the abbreviated month, the day and the year in the application's locale, for the
// local time zone ("12 Mar 2026" in British English).
QString shortDate(const QDateTime& moment);

// "read", "could not be read", "reading…" or "not read yet".
QString readingStatus(const CvDocument& document);
// "Uploaded <date> · <reading status>".
QString uploadedLine(const CvDocument& document);

// What the review banner says about the profile shown; `edited` when it holds unsaved edits.
QString banner(const ProfessionalProfile& profile, bool edited);
// Whether the banner asks for attention: the profile is unsaved or has never been saved.
bool bannerWantsAttention(const ProfessionalProfile& profile, bool edited);

// A section tile's subtitle: "Nothing yet", or "<confirmed> of <all> confirmed".
QString sectionSubtitle(const QList<ProfileItem>& items);

// What an upload and extraction found, as the candidate is told.
QString extractionSummary(const ExtractionResult& result);

// A new item's identifier: "u-" and the first 8 characters of a random version-4 UUID.
QString newItemId();

} // namespace ProfileText
