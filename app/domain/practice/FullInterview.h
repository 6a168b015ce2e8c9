#pragma once

#include <QList>
#include <QString>
#include <optional>

// The kinds of full (multi-question) interview, in display order: the wire value (sent as the
// mode and used in "/interview/<kind>"), the title and a one-line description.
struct FullInterview {
    QString wireValue;
    QString title;
    QString subtitle;

    static const FullInterview& mock();
    static const FullInterview& panel();
    static const QList<FullInterview>& all();
    // The kind whose wire value is exactly `text`, or none.
    static std::optional<FullInterview> fromWire(const QString& text);
    friend bool operator==(const FullInterview&, const FullInterview&) = default;
};

// How an answer is rated from its score.
enum class Rating { good, average, poor };
QString ratingLabel(Rating rating);
// score / scaleMax (0 when scaleMax is not above 0): at least 0.8 good, at least 0.6 average.
Rating ratingFor(int scaleMax, double score);
