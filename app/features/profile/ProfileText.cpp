#include "features/profile/ProfileText.h"

#include <QLocale>
#include <QRegularExpression>
#include <QUuid>

namespace ProfileText {

QString shortDate(const QDateTime& moment) {
    const QLocale locale;
    // The locale's long date without its weekday and with a short month keeps the locale's own
    // order and punctuation ("d MMM yyyy" in Britain, "MMM d, yyyy" in the United States).
    QString format = locale.dateFormat(QLocale::LongFormat);
    static const QRegularExpression weekday(QStringLiteral("d{4}[,.]?\\s*"));
    format.remove(weekday);
    format.replace(QStringLiteral("MMMM"), QStringLiteral("MMM"));
    return locale.toString(moment.toLocalTime().date(), format.trimmed());
}

QString readingStatus(const CvDocument& document) {
    if (document.extracted())
        return QStringLiteral("read");
    if (document.failed())
        return QStringLiteral("could not be read");
    if (document.processing())
        return QStringLiteral("reading\u2026");
    return QStringLiteral("not read yet");
}

QString uploadedLine(const CvDocument& document) {
    return QStringLiteral("Uploaded ") + shortDate(document.uploadedAt) + QStringLiteral(" \u00B7 ") +
           readingStatus(document);
}

QString banner(const ProfessionalProfile& profile, bool edited) {
    if (profile.itemCount() == 0)
        return QStringLiteral("Upload your CV or add items by hand.");
    const QString counts = QString::number(profile.verifiedCount()) + QStringLiteral(" of ") +
                           QString::number(profile.itemCount());
    if (edited)
        return counts + QStringLiteral(" items confirmed \u00B7 unsaved changes");
    if (!profile.reviewedAt())
        return QStringLiteral(
            "Check each item, correct anything wrong, then save. Only confirmed items are used "
            "for personalised questions.");
    return counts + QStringLiteral(" items confirmed \u00B7 saved ") + shortDate(*profile.reviewedAt());
}

bool bannerWantsAttention(const ProfessionalProfile& profile, bool edited) {
    return edited || !profile.reviewedAt();
}

QString sectionSubtitle(const QList<ProfileItem>& items) {
    if (items.isEmpty())
        return QStringLiteral("Nothing yet");
    const auto confirmed =
        std::count_if(items.cbegin(), items.cend(), [](const ProfileItem& i) { return i.verified; });
    return QString::number(confirmed) + QStringLiteral(" of ") + QString::number(items.size()) +
           QStringLiteral(" confirmed");
}

QString extractionSummary(const ExtractionResult& result) {
    if (result.items == 0)
        return QStringLiteral("No items found. Add your details by hand below.");
    return QString::number(result.items) + QStringLiteral(" items found. Please check each one") +
           (result.bestEffort ? QStringLiteral(" carefully \u2014 older .doc files are read less reliably")
                              : QString()) +
           QStringLiteral(".");
}

QString newItemId() {
    return QStringLiteral("u-") + QUuid::createUuid().toString(QUuid::WithoutBraces).left(8);
}

} // namespace ProfileText
