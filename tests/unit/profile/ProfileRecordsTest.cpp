/*
 * Tests the profile domain: the fixed, ordered list of profile sections with their keys and
 * labels, the checks on uploaded CV files, the ProfessionalProfile value whose edits each return a
 * new profile, and reading a CvDocument. ProfessionalProfile reads and writes a JSON object keyed
 * by section key, carries its review time, and compares by value, so tests check both each edit's
 * result and that the source profile is unchanged. Reads throw ReadError on a malformed item but
 * skip sections whose key is not recognised or whose value is not an array.
 */
#include "domain/common/JsonRead.h"
#include "domain/profile/CvDocument.h"
#include "domain/profile/ProfessionalProfile.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

QJsonObject json(const char* text) {
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

} // namespace

// all() holds 18 sections from summary to other, and each key maps back through fromKey. The
// capitalised Teaching is not a key, since the key is teaching.
TEST(ProfileSection, KeysAndLabelsRoundTripInDisplayOrder) {
    const QList<ProfileSection>& all = ProfileSections::all();
    ASSERT_EQ(all.size(), 18);
    EXPECT_EQ(all.first(), ProfileSection::summary);
    EXPECT_EQ(all.last(), ProfileSection::other);
    for (ProfileSection section : all)
        EXPECT_EQ(ProfileSections::fromKey(ProfileSections::key(section)), section);
    EXPECT_EQ(ProfileSections::key(ProfileSection::auditQi), u"audit_qi"_s);
    EXPECT_EQ(ProfileSections::label(ProfileSection::operativeExperience),
              u"Operative and procedural experience"_s);
    EXPECT_EQ(ProfileSections::label(ProfileSection::other), u"Unsorted \u2014 move or delete"_s);
    EXPECT_FALSE(ProfileSections::fromKey(u"Teaching"_s).has_value());
}

// The extension check comes first, case-insensitive and on the text after the last dot, so an
// empty .txt file gets the type message. An empty file comes next, then the size limit: 10485760
// bytes passes and one byte more is refused.
TEST(DocumentFiles, ValidateChecksTypeThenEmptinessThenSize) {
    struct Case {
        QString name;
        qint64 size;
        std::optional<QString> message;
    };
    const QString type = u"Please choose a PDF, DOC or DOCX file."_s;
    const QList<Case> cases{
        {u"CV.PDF"_s, 2000, std::nullopt},
        {u"my.cv.final.docx"_s, 2000, std::nullopt},
        {u"old.doc"_s, 1, std::nullopt},
        {u"CV"_s, 2000, type},
        {u"cv.txt"_s, 2000, type},
        {u"cv.txt"_s, 0, type},
        {u"cv.pdf."_s, 2000, type},
        {u"cv.pdf"_s, 0, u"That file is empty."_s},
        {u"cv.pdf"_s, 10485760, std::nullopt},
        {u"cv.pdf"_s, 10485761, u"That file is over 10 MB."_s},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DocumentFiles::validate(c.name, c.size), c.message)
            << c.name.toStdString() << " " << c.size;
    // extension lowercases its result, and contentType gives each allowed extension its MIME type.
    EXPECT_EQ(DocumentFiles::extension(u"CV.PDF"_s), u"pdf"_s);
    EXPECT_EQ(DocumentFiles::contentType(u"docx"_s),
              u"application/vnd.openxmlformats-officedocument.wordprocessingml.document"_s);
    EXPECT_EQ(DocumentFiles::contentType(u"doc"_s), u"application/msword"_s);
}

// The hobbies key and the non-array courses value are ignored, leaving the two teaching items. A
// verified flag given as the string true reads as false, so only one item counts as verified.
TEST(ProfessionalProfile, ReadsKnownSectionsAndRefusesMalformedItems) {
    const ProfessionalProfile read =
        ProfessionalProfile::fromJson(json(R"({"hobbies":[{"id":"x","text":"Sailing","verified":true}],
                 "teaching":[{"id":"t1","text":"Taught FY1s","verified":true},
                             {"id":"t2","text":"Ran a simulation course","verified":"true"}],
                 "courses":"not an array"})"),
                                      std::nullopt);
    EXPECT_EQ(read.itemCount(), 2);
    EXPECT_EQ(read.verifiedCount(), 1);
    ASSERT_EQ(read.items(ProfileSection::teaching).size(), 2);
    EXPECT_FALSE(read.items(ProfileSection::teaching)[1].verified);
    EXPECT_TRUE(read.items(ProfileSection::courses).isEmpty());

    // An item that is not an object, lacks an id, or has non-string text makes the whole read
    // throw.
    for (const char* bad : {R"({"teaching":["text"]})", R"({"teaching":[{"text":"no id"}]})",
                            R"({"teaching":[{"id":"t","text":5}]})"})
        EXPECT_THROW(ProfessionalProfile::fromJson(json(bad), std::nullopt), ReadError) << bad;
}

// Each edit returns a new profile with the same reviewedAt and leaves the profile it came from
// unchanged.
TEST(ProfessionalProfile, ChangesMakeNewProfilesAndKeepTheReviewTime) {
    const QDateTime reviewed = QDateTime::fromString(u"2026-12-01T10:00:00Z"_s, Qt::ISODate);
    const ProfessionalProfile start = ProfessionalProfile::fromJson(
        json(R"({"other":[{"id":"o1","text":"Ward manager prize","verified":false}],
                 "teaching":[{"id":"t1","text":"Taught FY1s","verified":false}]})"),
        reviewed);

    // add trims the text and marks the new item verified.
    const ProfessionalProfile added =
        start.add(ProfileSection::teaching, u"  Led the journal club  "_s, u"t2"_s);
    EXPECT_EQ(added.items(ProfileSection::teaching).last(),
              (ProfileItem{u"t2"_s, u"Led the journal club"_s, true}));
    EXPECT_EQ(start.items(ProfileSection::teaching).size(), 1); // untouched
    EXPECT_EQ(added.reviewedAt(), reviewed);

    // move takes o1 out of other and appends it unchanged to awards. An id not found returns an
    // equal profile.
    const ProfessionalProfile moved = added.move(ProfileSection::other, ProfileSection::awards, u"o1"_s);
    EXPECT_TRUE(moved.items(ProfileSection::other).isEmpty());
    EXPECT_EQ(moved.items(ProfileSection::awards),
              QList<ProfileItem>{(ProfileItem{u"o1"_s, u"Ward manager prize"_s, false})});
    EXPECT_EQ(moved.move(ProfileSection::other, ProfileSection::awards, u"missing"_s), moved);

    // update replaces the item with the same id where it stands, so the section keeps its size and
    // order.
    const ProfessionalProfile edited =
        moved.update(ProfileSection::teaching, ProfileItem{u"t1"_s, u"Taught FY1 doctors weekly"_s, true});
    EXPECT_EQ(edited.items(ProfileSection::teaching).first().text, u"Taught FY1 doctors weekly"_s);
    EXPECT_EQ(edited.items(ProfileSection::teaching).size(), 2);

    // verifyAll marks every awards item verified. With t1 and t2 already verified, the count is 3,
    // and removing t1 leaves 2 items.
    const ProfessionalProfile confirmed = edited.verifyAll(ProfileSection::awards);
    EXPECT_EQ(confirmed.verifiedCount(), 3);
    EXPECT_EQ(confirmed.remove(ProfileSection::teaching, u"t1"_s).itemCount(), 2);
    // copyWith(verified, text) keeps the id and replaces the other two fields.
    EXPECT_EQ(ProfileItem({u"a"_s, u"b"_s, false}).copyWith(true, u"c"_s),
              (ProfileItem{u"a"_s, u"c"_s, true}));
}

// toJson leaves out empty sections, so a profile emptied by remove serialises and compares equal
// to empty(), and reading its JSON back gives an equal profile.
TEST(ProfessionalProfile, ToJsonHoldsOnlySectionsWithItems) {
    EXPECT_EQ(ProfessionalProfile::empty().toJson(), QJsonObject());
    const ProfessionalProfile onlyOther =
        ProfessionalProfile::empty().add(ProfileSection::other, u"Something"_s, u"o"_s);
    EXPECT_EQ(onlyOther.toJson().keys(), QStringList{u"other"_s});
    const ProfessionalProfile emptied = onlyOther.remove(ProfileSection::other, u"o"_s);
    EXPECT_EQ(emptied.toJson(), QJsonObject());
    EXPECT_EQ(emptied, ProfessionalProfile::empty());
    const ProfessionalProfile back = ProfessionalProfile::fromJson(onlyOther.toJson(), std::nullopt);
    EXPECT_EQ(back, onlyOther);
}

// uploaded_at must be a readable timestamp and keeps its milliseconds, here 123. An unreadable
// time or a missing storage_path throws, and a status of done makes extracted() true.
TEST(CvDocument, ReadsARowAndRefusesABadUploadTime) {
    const CvDocument doc = CvDocument::fromJson(json(R"({"id":"d1","file_name":"CV final.pdf",
        "extraction_status":"done","uploaded_at":"2026-12-01T10:00:00.123Z","storage_path":"u/x.pdf"})"));
    EXPECT_EQ(doc.fileName, u"CV final.pdf"_s);
    EXPECT_TRUE(doc.extracted());
    EXPECT_EQ(doc.uploadedAt.toMSecsSinceEpoch() % 1000, 123);
    EXPECT_THROW(CvDocument::fromJson(json(R"({"id":"d1","file_name":"a.pdf","extraction_status":"done",
        "uploaded_at":"yesterday","storage_path":"u/x.pdf"})")),
                 ReadError);
    EXPECT_THROW(CvDocument::fromJson(json(R"({"id":"d1","file_name":"a.pdf","extraction_status":"done",
        "uploaded_at":"2026-12-01T10:00:00Z"})")),
                 ReadError);
}
