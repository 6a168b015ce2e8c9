/*
 * Runs the question bank against a real server process that holds a seeded bank, with a new
 * signed-in candidate in each test. Repository calls are checked directly. Screens are opened
 * through the router, and their widgets are looked up by object name on the page shown now,
 * waiting until they are visible. The tests cover catalogue and list filters, location changes
 * from the pickers, building personal questions, and the category screen's chips. They also cover
 * the question detail and its model answer, reporting a question by mail, and answer feedback
 * consent per user.
 */
#include "backend/BackendClient.h"
#include "components/ReportDialog.h"
#include "core/router/Routes.h"
#include "core/theme/Card.h"
#include "core/ui/Router.h"
#include "data/AnswerFeedbackRepository.h"
#include "data/QuestionRepository.h"
#include "data/providers/QuestionProviders.h"
#include "data/providers/ReportProviders.h"
#include "features/questions/CategoryScreen.h"
#include "features/questions/QuestionBankScreen.h"
#include "features/questions/QuestionDetailScreen.h"
#include "tests/support/Accessibility.h"
#include "tests/support/AppHarness.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/TestSupport.h"
#include "tests/widget/home/HomeTestSupport.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QJsonArray>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <atomic>
#include <gtest/gtest.h>

namespace {

QString s(const char* text) {
    return QString::fromUtf8(text);
}

// A signed-in candidate on a real server with the seeded bank.
class QuestionBank : public ::testing::Test {
  protected:
    // Fails early with a hint when the server did not start. Each test then begins as a new
    // candidate, and an empty result means that step failed.
    void SetUp() override {
        ASSERT_TRUE(server.running()) << "panelwise-server did not start; it must be built with the tests";
        ASSERT_FALSE(test::startAsNewCandidate(h, server, s("bank")).isEmpty());
    }

    std::shared_ptr<QuestionRepository> repository() {
        return h.app->container().read(questionRepositoryProvider);
    }

    // Opens `location` and waits until `ready` holds on the page.
    void open(const QString& location) {
        // Only asserts that a page exists; callers wait for their own controls with waitFor.
        h.router().go(location);
        ASSERT_TRUE(h.page());
    }

    // On the page shown now: pages beneath (or on their way out) have controls of the same names.
    template <typename T> T* onPage(const QString& objectName) {
        // The page itself is tested first because findChild searches only descendants, so asking
        // for the page's own name would otherwise miss it.
        QWidget* page = h.page();
        if (!page)
            return nullptr;
        if (auto* self = qobject_cast<T*>(page); self && page->objectName() == objectName)
            return self;
        // Searching from the page shown now keeps same-named controls on pages beneath it out of
        // the result.
        return page->findChild<T*>(objectName);
    }

    // A widget added to a shown page is shown on a later pass of the event loop, so existing is not enough.
    bool waitFor(const QString& objectName) {
        return test::waitUntil(
            [&] {
                QWidget* widget = onPage<QWidget>(objectName);
                return widget && widget->isVisible();
            },
            10000);
    }

    QStringList cardTexts(const char* section) {
        QStringList texts;
        // Assumes the named section is on the page, and returns each card's subtitle in
        // findChildren order.
        for (Card* card : onPage<QWidget>(s(section))->findChildren<Card*>())
            texts << card->subtitle();
        return texts;
    }

    // Declared before h so it is constructed first, because h is given the server's base URL. The
    // server starts with email confirmation turned off.
    test::ServerProcess server{{s("--confirm-email"), s("off")}};
    test::AppHarness h{server.baseUrl()};
};

TEST_F(QuestionBank, RepositoryReadsTheSeededBankWithItsFilters) {
    // The st3 catalogue with no specialty filter.
    const QList<CategorySummary> catalogue = test::await(repository()->catalogue(s("st3"), std::nullopt));
    ASSERT_GE(catalogue.size(), 5);
    int published = 0;
    // Adds up published counts across categories to check that the seed holds more than twenty
    // questions.
    for (const CategorySummary& category : catalogue)
        published += category.published;
    EXPECT_GT(published, 20);

    const CategorySummary& first = catalogue.first();
    const QList<QuestionSummary> all =
        test::await(repository()->list(s("st3"), first.number, std::nullopt, std::nullopt, std::nullopt));
    EXPECT_EQ(all.size(), first.published);
    // A format filter may return nothing, but every question it does return must carry that
    // format.
    for (const char* format : {"knowledge", "experience", "scenario", "reflective"}) {
        const QList<QuestionSummary> some =
            test::await(repository()->list(s("st3"), first.number, s(format), std::nullopt, std::nullopt));
        for (const QuestionSummary& q : some)
            EXPECT_EQ(q.questionFormat, s(format));
    }

    ASSERT_FALSE(all.isEmpty());
    const std::optional<QuestionDetail> detail = test::await(repository()->detail(all.first().id));
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->summary.id, all.first().id);
    EXPECT_GE(detail->expectedElements.size(), 4);
    // A lookup that finds nothing gives an empty optional here, not an exception.
    EXPECT_FALSE(test::await(repository()->detail(s("00000000-0000-4000-8000-000000000000"))));
    const ModelAnswer answer = test::await(repository()->modelAnswer(all.first().id));
    // A model answer may be withheld, depending on its access state; its text is required only
    // when access is ok.
    if (answer.access == ModelAnswerAccess::ok) {
        EXPECT_TRUE(answer.answer);
    }
    EXPECT_FALSE(test::await(repository()->specialties()).isEmpty());
}

TEST_F(QuestionBank, BankScreenListsCategoriesAndReplacesItsLocationOnAChoice) {
    // An unknown pathway shows the ST3 bank.
    open(s("/practice?pathway=foundation"));
    auto* screen = onPage<QuestionBankScreen>(s("questionBankScreen"));
    ASSERT_TRUE(screen);
    // The fallback shows both in the screen's pathway and in the picker's visible text.
    EXPECT_EQ(screen->pathway(), s("st3"));
    EXPECT_EQ(onPage<QComboBox>(s("pathwayChoice"))->currentText(), s("ST3 Specialty Training"));
    // The ready line appears once the bank has loaded, so the checks after it wait for it.
    ASSERT_TRUE(waitFor(s("questionsReadyLine")));
    EXPECT_EQ(onPage<QLabel>(s("personalQuestionsTitle"))->text(), s("Questions from your CV and USPs"));
    EXPECT_EQ(onPage<QPushButton>(s("buildPersonalButton"))->text(), s("Build"));
    EXPECT_TRUE(onPage<QLabel>(s("questionsReadyLine"))->text().contains(s(" questions ready")));
    const QStringList tiles = cardTexts("catalogueSection");
    ASSERT_GE(tiles.size(), 5);
    for (const QString& subtitle : tiles)
        EXPECT_TRUE(subtitle.contains(s(" question"))) << subtitle.toStdString();
    // Cards are shown on a later pass of the event loop, so this waits until every tile is visible
    // before the accessibility check.
    ASSERT_TRUE(test::waitUntil(
        [&] {
            const QList<Card*> cards = onPage<QWidget>(s("catalogueSection"))->findChildren<Card*>();
            return std::all_of(cards.begin(), cards.end(), [](Card* card) { return card->isVisible(); });
        },
        10000));
    int checked = 0;
    // No control may lack an accessible name. checked reports how many controls were examined, and
    // requiring at least seven keeps an empty page from passing.
    EXPECT_EQ(test::unnamedControls(h.page(), &checked), QStringList());
    EXPECT_GE(checked, 7);

    // A specialty loads once the list arrives; choosing it replaces the location.
    auto* specialty = onPage<QComboBox>(s("specialtyChoice"));
    ASSERT_TRUE(test::waitUntil([&] { return specialty->count() > 1; }, 10000));
    EXPECT_EQ(specialty->itemText(0), s("All specialties"));
    const QString code = specialty->itemData(1).toString();
    // Emitting activated directly does what a user's choice does, without opening the popup.
    specialty->activated(1);
    EXPECT_EQ(h.location(), s("/practice?pathway=st3&specialty=") + code);
    // There is nothing to pop back to, because the choice replaced the location instead of pushing
    // a new one.
    EXPECT_FALSE(h.router().canPop());
    auto* pathway = onPage<QComboBox>(s("pathwayChoice"));
    // Changing the pathway keeps the specialty already chosen in the query.
    pathway->activated(pathway->findData(s("trust_grade")));
    EXPECT_EQ(h.location(), s("/practice?pathway=trust_grade&specialty=") + code);
}

TEST_F(QuestionBank, BuildingPersonalQuestionsShowsWhatTheServerSaysAndComesBack) {
    open(s("/practice"));
    ASSERT_TRUE(waitFor(s("buildPersonalButton")));
    test::click(onPage<QPushButton>(s("buildPersonalButton")));
    // A second press cannot start a second build while the first runs.
    EXPECT_FALSE(onPage<QPushButton>(s("buildPersonalButton")) &&
                 onPage<QPushButton>(s("buildPersonalButton"))->isVisible());
    // The build's outcome, success or failure, is reported as a message, and the test checks only
    // that one appears.
    ASSERT_TRUE(test::waitUntil([&] { return !h.message().isEmpty(); }, 10000));
    // The button comes back once the build is over.
    ASSERT_TRUE(waitFor(s("buildPersonalButton")));
    EXPECT_FALSE(onPage<QuestionBankScreen>(s("questionBankScreen"))->building());
}

TEST_F(QuestionBank, CategoryScreenFiltersByTopicAndFormatAndOpensAQuestion) {
    open(s("/practice"));
    ASSERT_TRUE(waitFor(s("categoryTile_1")));
    const QString name = onPage<Card>(s("categoryTile_1"))->title();
    // Opening a category pushes its route, so going back is possible afterwards.
    test::click(onPage<Card>(s("categoryTile_1")));
    EXPECT_EQ(h.location(), s("/practice/st3/1"));
    ASSERT_TRUE(h.router().canPop());
    auto* screen = onPage<CategoryScreen>(s("categoryScreen"));
    ASSERT_TRUE(screen);
    // The title starts as a placeholder and becomes the category's name once it has loaded.
    ASSERT_TRUE(test::waitUntil([&] { return onPage<QLabel>(s("appBarTitle"))->text() == name; }, 10000));
    EXPECT_EQ(onPage<QLabel>(s("categoryPathway"))->text(), s("ST3 Specialty Training"));
    EXPECT_TRUE(onPage<QLabel>(s("categoryEmphasis"))->text().contains(s(" for this pathway. ")));
    ASSERT_TRUE(test::waitUntil([&] { return !cardTexts("questionSection").isEmpty(); }, 10000));

    // A format chip narrows the list; pressed again it lets every type back.
    const int everything = static_cast<int>(cardTexts("questionSection").size());
    // Narrowing the list reloads it, and the spinner going away marks the end of the reload.
    test::click(onPage<QPushButton>(s("formatChip_scenario")));
    EXPECT_EQ(screen->format(), s("scenario"));
    ASSERT_TRUE(test::waitUntil([&] { return !onPage<QWidget>(s("questionsSpinner")); }, 10000));
    for (const QString& subtitle : cardTexts("questionSection"))
        EXPECT_TRUE(subtitle.startsWith(s("Scenario \u00B7 "))) << subtitle.toStdString();
    test::click(onPage<QPushButton>(s("formatChip_scenario")));
    EXPECT_FALSE(screen->format());
    // Clearing the filter must bring back exactly the earlier count.
    ASSERT_TRUE(test::waitUntil([&] { return cardTexts("questionSection").size() == everything; }, 10000));

    // A topic chip narrows to that topic; "All topics" clears it.
    if (QPushButton* topic = [&]() -> QPushButton* {
            // Picks the first topic chip other than all; the whole topic block is skipped when the
            // category has none.
            for (auto* chip : screen->findChildren<QPushButton*>())
                if (chip->objectName().startsWith(s("topicChip_")) &&
                    chip->objectName() != s("topicChip_all"))
                    return chip;
            return nullptr;
        }()) {
        // mid(10) drops the ten characters of topicChip_ and leaves the topic code, so
        // topicChip_abc gives abc.
        const QString code = topic->objectName().mid(10);
        test::click(topic);
        EXPECT_EQ(screen->topic(), code);
        test::click(onPage<QPushButton>(s("topicChip_all")));
        EXPECT_FALSE(screen->topic());
    }
    // Rebuilt chips are shown from the event loop.
    int checked = 0;
    // Waits until at least eight controls have been checked, so the rebuilt chips are counted
    // before the accessibility check.
    ASSERT_TRUE(test::waitUntil(
        [&] {
            test::unnamedControls(h.page(), &checked);
            return checked >= 8;
        },
        2000));
    EXPECT_EQ(test::unnamedControls(h.page()), QStringList());

    ASSERT_TRUE(test::waitUntil([&] { return !cardTexts("questionSection").isEmpty(); }, 10000));
    // Any question card will do; clicking it opens a detail route.
    Card* first = onPage<QWidget>(s("questionSection"))->findChildren<Card*>().first();
    test::click(first);
    EXPECT_TRUE(h.location().startsWith(s("/questions/")));
}

TEST_F(QuestionBank, ACategoryThatIsNotANumberOpensTheFirst) {
    // A category that does not parse as a number falls back to the first one in the catalogue.
    open(s("/practice/st3/abc"));
    ASSERT_TRUE(onPage<CategoryScreen>(s("categoryScreen")));
    // Waits for the title to leave its placeholder, then compares it with the name of the
    // catalogue's first category.
    ASSERT_TRUE(
        test::waitUntil([&] { return onPage<QLabel>(s("appBarTitle"))->text() != s("Category 1"); }, 10000));
    const QList<CategorySummary> catalogue = test::await(repository()->catalogue(s("st3"), std::nullopt));
    EXPECT_EQ(onPage<QLabel>(s("appBarTitle"))->text(), catalogue.first().name);
}

// A published question of the seeded bank that has a model answer.
QuestionSummary questionWithModelAnswer(QuestionRepository& repository) {
    // Walks the categories and their questions in catalogue order and returns the first question
    // whose model answer is available. It makes one request per question until it finds a match.
    // An empty summary, whose id is empty, means none was found.
    for (const CategorySummary& category : test::await(repository.catalogue(s("st3"), std::nullopt)))
        for (const QuestionSummary& q : test::await(
                 repository.list(s("st3"), category.number, std::nullopt, std::nullopt, std::nullopt)))
            if (test::await(repository.modelAnswer(q.id)).access == ModelAnswerAccess::ok)
                return q;
    return {};
}

TEST_F(QuestionBank, DetailShowsTheQuestionAndRevealsTheModelAnswerOnRequest) {
    const QuestionSummary question = questionWithModelAnswer(*repository());
    ASSERT_FALSE(question.id.isEmpty());
    open(Routes::question(question.id));
    auto* screen = onPage<QuestionDetailScreen>(s("questionDetailScreen"));
    ASSERT_TRUE(screen);
    ASSERT_TRUE(waitFor(s("detailQuestionText")));
    EXPECT_EQ(onPage<QLabel>(s("detailQuestionText"))->text(), question.questionText);
    EXPECT_TRUE(onPage<QLabel>(s("detailFooter"))->text().startsWith(question.code));
    QStringList bullets;
    // Expected elements appear as bullet lines, each starting with a bullet and two spaces.
    for (QLabel* line : screen->findChildren<QLabel*>(s("bulletLine")))
        bullets << line->text();
    EXPECT_GE(bullets.size(), 4);
    for (const QString& line : bullets)
        EXPECT_TRUE(line.startsWith(s("\u2022  "))) << line.toStdString();
    auto* report = onPage<QPushButton>(s("reportButton"));
    ASSERT_TRUE(report);
    EXPECT_EQ(report->accessibleName(), s("Report this question"));

    // Hidden until asked for, then shown with its closing note; there is no way to hide it again.
    ASSERT_TRUE(waitFor(s("showModelAnswerButton")));
    // Before the click, the answer text is not on the page at all; it is not merely hidden.
    EXPECT_FALSE(onPage<QLabel>(s("modelAnswerText")));
    test::click(onPage<QPushButton>(s("showModelAnswerButton")));
    EXPECT_TRUE(screen->modelAnswerRevealed());
    ASSERT_TRUE(waitFor(s("modelAnswerText")));
    EXPECT_FALSE(onPage<QLabel>(s("modelAnswerText"))->text().isEmpty());
    EXPECT_TRUE(onPage<QLabel>(s("modelAnswerNote")));
    EXPECT_FALSE(onPage<QPushButton>(s("showModelAnswerButton")) &&
                 onPage<QPushButton>(s("showModelAnswerButton"))->isVisible());
    int checked = 0;
    // Revealing the answer rebuilds part of the page, so the check waits until at least three
    // controls have been examined.
    ASSERT_TRUE(test::waitUntil(
        [&] {
            test::unnamedControls(h.page(), &checked);
            return checked >= 3;
        },
        2000));
    EXPECT_EQ(test::unnamedControls(h.page()), QStringList());

    // Practise leads to the practise route for the same question.
    test::click(onPage<QPushButton>(s("practiseButton")));
    EXPECT_EQ(h.location(), Routes::questionPractise(question.id));
}

TEST_F(QuestionBank, AQuestionThatDoesNotExistIsUnavailableWithoutAReportButton) {
    open(Routes::question(s("00000000-0000-4000-8000-000000000000")));
    ASSERT_TRUE(waitFor(s("detailUnavailable")));
    EXPECT_EQ(onPage<QLabel>(s("detailUnavailable"))->text(), s("This question is not available."));
    // With no question there is nothing to report, so no report button is made.
    EXPECT_FALSE(onPage<QPushButton>(s("reportButton")));
}

TEST_F(QuestionBank, ReportingAQuestionNeedsAReasonAndReachesSupport) {
    const QList<CategorySummary> catalogue = test::await(repository()->catalogue(s("st3"), std::nullopt));
    // Takes the first question of the first category, relying on the seeded bank to have one.
    const QuestionSummary question = test::await(repository()->list(s("st3"), catalogue.first().number,
                                                                    std::nullopt, std::nullopt, std::nullopt))
                                         .first();
    open(Routes::question(question.id));
    ASSERT_TRUE(waitFor(s("reportButton")));
    test::click(onPage<QPushButton>(s("reportButton")));
    ReportDialog* dialog = nullptr;
    ASSERT_TRUE(test::waitUntil(
        [&] {
            dialog = h.find<ReportDialog>(s("reportDialog"));
            return dialog && dialog->isVisible();
        },
        2000));
    EXPECT_EQ(dialog->windowTitle(), s("Report this question"));
    auto* send = dialog->findChild<QPushButton*>(s("sendReportButton"));
    // A comment alone is not enough: a reason must be chosen.
    dialog->findChild<QPlainTextEdit*>(s("reportComment"))->setPlainText(s("   The dose is out of date.  "));
    // Surrounding spaces are typed around the comment, and send stays disabled because no reason
    // has been chosen.
    EXPECT_FALSE(send->isEnabled());
    // Index 1 picks a reason, which is what enables send.
    dialog->findChild<QComboBox*>(s("reportReason"))->setCurrentIndex(1);
    ASSERT_TRUE(send->isEnabled());
    // Counts the mail before sending, so that exactly one new message is expected.
    const qsizetype before = server.mail().size();
    test::click(send);
    ASSERT_TRUE(test::waitUntil(
        [&] { return !h.find<ReportDialog>(s("reportDialog")) || !dialog->isVisible(); }, 10000));
    ASSERT_TRUE(
        test::waitUntil([&] { return h.message() == s("Report sent. We may reply by email."); }, 5000));
    const QJsonArray mail = server.mail();
    ASSERT_EQ(mail.size(), before + 1);
    // The body must name the question by its code and carry the comment.
    const QString body = mail.first().toObject().value(s("body")).toString();
    EXPECT_TRUE(body.contains(s("Question ") + question.code)) << body.toStdString();
    EXPECT_TRUE(body.contains(s("The dose is out of date."))) << body.toStdString();
    EXPECT_TRUE(mail.first().toObject().value(s("subject")).toString().contains(s("wrong")));
}

TEST_F(QuestionBank, AnswerFeedbackConsentIsAskedOfEachUserOnce) {
    auto consent = h.app->container().read(answerFeedbackRepositoryProvider);
    // A new candidate starts without answer feedback consent.
    EXPECT_FALSE(test::await(consent->agreed()));
    test::await(consent->agree());
    EXPECT_TRUE(test::await(consent->agreed()));

    // Another user on the same installation is asked again.
    test::await(h.client()->signOut());
    EXPECT_FALSE(test::await(consent->agreed())) << "nobody is signed in";
    // A timestamp in the address makes the second user new on every run.
    ASSERT_TRUE(test::signUp(h, s("second.%1@example.org").arg(QDateTime::currentMSecsSinceEpoch()),
                             s("correct-horse-2")));
    // The first user's agreement does not carry over to the second user.
    EXPECT_FALSE(test::await(consent->agreed()));
}

} // namespace
