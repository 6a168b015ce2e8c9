/*
 * Checks what a UspCard shows for a single Usp: the statement, an origin line made from the domain
 * label and the source, and an evidence line. The table covers a CV item with extra evidence,
 * evidence that only repeats the statement, no evidence, and the candidate's own words, where the
 * case expects kept evidence to be hidden. Each case builds a fresh card and looks up its labels
 * by the object names derived from the id.
 */
#include "features/usps/UspCard.h"

#include <QLabel>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

QString s(const char* text) {
    return QString::fromUtf8(text);
}

TEST(UspCardTest, SaysWhereAUspCameFromAndShowsOnlyEvidenceThatAddsSomething) {
    struct Case {
        const char* name;
        const char* source;
        std::optional<QString> evidence;
        UspDomain domain;
        const char* origin;
        const char* evidenceLine; // null: no evidence line
    };
    const QString statement = s("Led the redesign of the ambulatory care pathway");
    const Case cases[] = {
        {"from the CV with more to say", "cv", s("Service lead for the ambulatory unit, 2022-2024"),
         UspDomain::serviceDevelopment, "Service development \u00B7 from your CV",
         "Evidence: Service lead for the ambulatory unit, 2022-2024"},
        {"from the CV, evidence repeating it", "cv", statement, UspDomain::leadership,
         "Leadership \u00B7 from your CV", nullptr},
        {"from the CV without evidence", "cv", std::nullopt, UspDomain::achievements,
         "Professional achievements \u00B7 from your CV", nullptr},
        {"own words, evidence kept from before", "candidate_confirmed", s("Audit lead"), UspDomain::auditQi,
         "Audit and QI \u00B7 your own words", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Usp usp;
        usp.id = s("u1");
        usp.domain = c.domain;
        usp.statement = statement;
        usp.evidence = c.evidence;
        usp.source = s(c.source);
        // The card is built with no entries; the check at the end of the loop relies on that to
        // expect no menu button.
        UspCard card(usp, nullptr, nullptr, {});
        EXPECT_EQ(card.findChild<QLabel*>(s("uspStatement_u1"))->text(), statement);
        EXPECT_EQ(card.findChild<QLabel*>(s("uspOrigin_u1"))->text(), s(c.origin));
        auto* evidence = card.findChild<QLabel*>(s("uspEvidence_u1"));
        // When no evidence line is expected, the label must be missing from the card entirely, not
        // just left empty.
        if (c.evidenceLine) {
            ASSERT_TRUE(evidence);
            EXPECT_EQ(evidence->text(), s(c.evidenceLine));
        } else {
            EXPECT_FALSE(evidence);
        }
        // A card without entries has no menu button.
        EXPECT_FALSE(card.menuButton());
    }
}

} // namespace
