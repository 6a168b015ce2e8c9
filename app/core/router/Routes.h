#pragma once

#include <QString>
#include <optional>

// Every route's pattern, and the one place that builds the locations screens navigate to. Path
// segments and query values are encoded here, so a value can never add a segment or a parameter.
namespace Routes {

inline const QString splash = QStringLiteral("/splash");
inline const QString welcome = QStringLiteral("/welcome");
inline const QString signIn = QStringLiteral("/sign-in");
inline const QString verify = QStringLiteral("/verify");
inline const QString resetPassword = QStringLiteral("/reset-password");
inline const QString dashboard = QStringLiteral("/dashboard");
inline const QString privacy = QStringLiteral("/privacy");
inline const QString profile = QStringLiteral("/profile");
inline const QString usps = QStringLiteral("/usps");
inline const QString practice = QStringLiteral("/practice");
inline const QString practiceCategoryPattern = QStringLiteral("/practice/:pathway/:category");
inline const QString questionPattern = QStringLiteral("/questions/:id");
inline const QString questionPractisePattern = QStringLiteral("/questions/:id/practise");
inline const QString interviewPattern = QStringLiteral("/interview/:kind");
inline const QString reportPattern = QStringLiteral("/report/:id");
inline const QString history = QStringLiteral("/history");
inline const QString jobs = QStringLiteral("/jobs");
inline const QString jobPattern = QStringLiteral("/jobs/:id");

// "/sign-in", or "/sign-in?new=1" for account creation.
QString signInFor(bool createAccount);
// "/reset-password?email=…".
QString resetPasswordFor(const QString& email);
// "/practice?pathway=…", with "&specialty=…" when one is chosen.
QString practiceFor(const QString& pathway, const std::optional<QString>& specialty = std::nullopt);
// "/practice/<pathway>/<number>", with "?specialty=…" when one is chosen.
QString practiceCategory(const QString& pathway, int number,
                         const std::optional<QString>& specialty = std::nullopt);
// "/questions/<id>" and "/questions/<id>/practise".
QString question(const QString& id);
QString questionPractise(const QString& id);
// "/interview/<kind>?pathway=…".
QString interview(const QString& kind, const QString& pathway);
// "/report/<id>" and "/jobs/<id>".
QString report(const QString& id);
QString job(const QString& id);

} // namespace Routes
