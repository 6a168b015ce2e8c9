/*
 * Widget tests for the target-jobs list and job detail screens. They run against a real server
 * started with email confirmation off, reached through a fault proxy that counts requests and can
 * fail chosen paths. Each test gets a fresh signed-in candidate from the fixture, whose file
 * chooser is replaced by a stub that returns nextFile and records what it offered. The fixture's
 * helpers find visible widgets and dialogs by object name and poll until a page settles, since
 * loading, saving and analysis finish asynchronously. Tests create jobs through the repository or
 * the add dialog, then paste or upload documents, analyse and delete, comparing widgets with what
 * the repository stores.
 */
#include "backend/BackendClient.h"
#include "components/OpenFileChooser.h"
#include "core/router/Routes.h"
#include "core/theme/Card.h"
#include "core/theme/ConfirmDialog.h"
#include "core/theme/DialogService.h"
#include "core/ui/Router.h"
#include "data/CvRepository.h"
#include "data/JobRepository.h"
#include "data/providers/CareerProviders.h"
#include "data/providers/CvProviders.h"
#include "domain/profile/ProfessionalProfile.h"
#include "features/jobs/JobDetailScreen.h"
#include "features/jobs/JobsScreen.h"
#include "tests/support/Accessibility.h"
#include "tests/support/AppHarness.h"
#include "tests/support/FaultProxy.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/TestSupport.h"
#include "tests/widget/home/HomeTestSupport.h"

#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// Decodes as UTF-8, so literals holding non-ASCII characters such as bullets reach QString intact.
QString s(const char* text) {
    return QString::fromUtf8(text);
}

// Document kinds; each is appended to prefixes such as upload_, paste_ and documentState_ to form
// the object names of that document's controls.
const QString kDescription = s("job_description");
const QString kSpecification = s("person_specification");

// A person specification laid out under Essential and Desirable headings, as trusts often write it.
const char* kSpecificationText = "Consultant in Acute Medicine\n"
                                 "Person Specification\n\n"
                                 "Essential criteria\n"
                                 "Qualifications\n"
                                 "\u2022 MRCP (UK) or equivalent\n"
                                 "\u2022 Full GMC registration with a licence to practise\n"
                                 "Teaching\n"
                                 "\u2022 Experience of teaching medical students and junior doctors\n"
                                 "\nDesirable criteria\n"
                                 "Qualifications\n"
                                 "\u2022 Higher degree such as MD or PhD\n"
                                 "Audit and Research\n"
                                 "\u2022 Publications in peer-reviewed journals\n";

// Two duties under the main heading and one under the teaching heading; the analysis test later
// checks a duty area titled Teaching and training.
const char* kDescriptionText =
    "Consultant in Acute Medicine\n"
    "Job Description\n\n"
    "Main duties and responsibilities\n"
    "\u2022 Lead the acute medical take on a one in eight rota with prospective cover\n"
    "\u2022 Provide daily consultant review of patients on the acute medical unit\n"
    "\nTeaching and training\n"
    "\u2022 Supervise foundation and core medical trainees\n";

// Each test starts with a new account, so repository reads only see jobs that test created; the
// empty list in the first test depends on this.
class JobScreensTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Setup stops here when the server process is not running, since every test talks to it.
        ASSERT_TRUE(server->running()) << "panelwise-server did not start; it must be built with the tests";
        ASSERT_TRUE(files.isValid());
        // Signs up and lands on the dashboard; the replaced gate accepts the session without the
        // emailed code.
        email = test::startAsNewCandidate(h, *server, s("jobs"));
        ASSERT_FALSE(email.isEmpty());
        // Installed after start. Each upload press calls the stub, which records the offered
        // extensions and the call count and returns nextFile; an empty optional acts as a
        // cancelled chooser.
        h.app->container().overrideWith(
            openFileChooserProvider,
            std::make_shared<OpenFileChooser>(OpenFileChooser{
                [this](QWidget*, QString, QStringList extensions) -> QCoro::Task<std::optional<QString>> {
                    offeredExtensions = extensions;
                    ++choosersShown;
                    co_return nextFile;
                }}));
    }

    std::shared_ptr<JobRepository> jobs() { return h.app->container().read(jobRepositoryProvider); }
    DialogService& dialogs() { return *h.app->container().read(dialogServiceProvider); }
    JobsScreen* list() { return qobject_cast<JobsScreen*>(h.page()); }
    JobDetailScreen* detail() { return qobject_cast<JobDetailScreen*>(h.page()); }

    // Returns the first child of the current page with this object name that is visible relative
    // to the page; hidden duplicates are skipped, and a missing page gives null.
    template <typename T = QWidget> T* shown(const QString& objectName) {
        QWidget* page = h.page();
        if (!page)
            return nullptr;
        for (T* w : page->findChildren<T*>(objectName))
            if (w->isVisibleTo(page))
                return w;
        return nullptr;
    }

    QString text(const QString& objectName) {
        auto* label = shown<QLabel>(objectName);
        // An absent label yields an empty string, so comparisons fail instead of dereferencing
        // null.
        return label ? label->text() : QString();
    }

    QDialog* dialog(const QString& objectName) {
        // Searches every dialog under the harness window; only a visible dialog counts, so null
        // means none with that name is open.
        for (auto* d : h.window.findChildren<QDialog*>(objectName))
            if (d->isVisible())
                return d;
        return nullptr;
    }

    // The job cards of the list, top to bottom, as "title | subtitle".
    QStringList cards() {
        // Empty when the current page is not the list.
        QStringList out;
        if (!list())
            return out;
        for (Card* card : list()->findChildren<Card*>())
            if (card->isVisibleTo(list()))
                out << card->title() + s(" | ") + card->subtitle();
        return out;
    }

    bool openJobs() {
        h.router().push(Routes::jobs);
        // Any settled state counts within ten seconds: the empty text, at least one card or the
        // load failure. The failure test relies on this.
        return test::waitUntil(
            [&] {
                return list() && (shown(s("jobsEmpty")) || !cards().isEmpty() || shown(s("jobsLoadFailed")));
            },
            10000);
    }

    // Opens a job's page over the list and waits until it has loaded.
    bool openJob(const QString& id) {
        h.router().push(Routes::job(id));
        return waitLoaded();
    }

    bool waitLoaded() {
        // Loaded means either the analyse button or the load failure is showing.
        return test::waitUntil(
            [&] { return detail() && (shown(s("analyseButton")) || shown(s("jobLoadFailed"))); }, 10000);
    }

    // The upload button once the page is idle again: a press while it is busy does nothing.
    QPushButton* readyUpload(const QString& kind) {
        test::waitUntil(
            [&] {
                auto* button = shown<QPushButton>(s("upload_") + kind);
                return button && button->isEnabled() && detail() && !detail()->isBusy();
            },
            10000);
        // Looked up again after the wait. If the wait timed out, the result may be null or
        // disabled, and test::click ignores null.
        return shown<QPushButton>(s("upload_") + kind);
    }

    bool waitIdle(int timeoutMs = 20000) {
        // Analysis waits pass a longer timeout than the default twenty seconds.
        return test::waitUntil([&] { return detail() && !detail()->isBusy(); }, timeoutMs);
    }

    QString createJob(const QString& title, const QString& employer = {}) {
        // Adds a job straight through the repository, leaving the two optional fields unset, and
        // returns its id.
        return test::await(jobs()->create(employer, title, std::nullopt, std::nullopt));
    }

    // Pastes `typed` as the document of `kind` through the paste dialog.
    void paste(const QString& kind, const QString& typed) {
        test::click(shown<QPushButton>(s("paste_") + kind));
        // ASSERT_TRUE inside this void helper returns from the helper only, so the calling test
        // carries on after a failed wait.
        ASSERT_TRUE(test::waitUntil([&] { return dialog(s("pasteDialog")) != nullptr; }));
        QDialog* d = dialog(s("pasteDialog"));
        d->findChild<QPlainTextEdit*>(s("pasteField"))->setPlainText(typed);
        test::click(d->findChild<QPushButton*>(s("saveButton")));
        // The dialog counts as closed once no visible paste dialog remains.
        ASSERT_TRUE(test::waitUntil([&] { return dialog(s("pasteDialog")) == nullptr; }));
    }

    QString writeFile(const QString& name, const QByteArray& bytes) {
        const QString path = files.filePath(name);
        QFile file(path);
        // Truncate lets a test rewrite a file of the same name; the file lives in the fixture's
        // temporary directory.
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(bytes);
        file.close();
        return path;
    }

    void confirmProfile() {
        using Sections = ProfessionalProfile::Sections;
        // One qualification and one teaching item, each marked true; the MRCP item matches the
        // specification's first essential criterion, which the analysis test expects among the
        // strengths.
        const ProfessionalProfile profile(
            Sections{{ProfileSection::qualifications,
                      {{s("q1"), s("MRCP (UK), Royal College of Physicians, 2016"), true}}},
                     {ProfileSection::teaching,
                      {{s("t1"),
                        s("Taught medical students and junior doctors on the acute medical unit every week"),
                        true}}}},
            std::nullopt);
        // Stored through the CV repository before the job screens are opened.
        test::await(h.app->container().read(cvRepositoryProvider)->confirm(profile));
    }

    // Declared in this order because members are built in declaration order: the proxy needs the
    // server's URL, and the harness connects through the proxy's URL.
    std::optional<test::ServerProcess> server{std::in_place, QStringList{s("--confirm-email"), s("off")}};
    test::FaultProxy proxy{server->baseUrl()};
    test::AppHarness h{proxy.url()};
    QTemporaryDir files;
    QString email;
    // Empty by default, which the chooser stub returns as a cancel.
    std::optional<QString> nextFile;
    QStringList offeredExtensions;
    int choosersShown = 0;
};

// Walks the add-job dialog from the empty list, then checks the new job's detail page and the
// order of the list's cards.
TEST_F(JobScreensTest, AJobAddedFromTheListOpensAndTheListShowsItNewestFirst) {
    ASSERT_TRUE(openJobs());
    EXPECT_EQ(h.page()->findChild<QLabel*>(s("appBarTitle"))->text(), s("Target jobs"));
    EXPECT_EQ(text(s("jobsEmpty")),
              s("Add a job you are applying for, then its job description and person specification."));
    EXPECT_EQ(test::unnamedControls(h.page()), QStringList());

    // A blank title closes the dialog and adds nothing.
    test::click(shown<QPushButton>(s("addJobButton")));
    ASSERT_TRUE(test::waitUntil([&] { return dialog(s("addJobDialog")) != nullptr; }, 10000));
    QDialog* d = dialog(s("addJobDialog"));
    EXPECT_EQ(test::unnamedControls(d), QStringList());
    auto* pathway = d->findChild<QComboBox*>(s("pathwayField"));
    // Both pickers open with nothing selected.
    EXPECT_EQ(pathway->currentIndex(), -1);
    QStringList pathways;
    for (int i = 0; i < pathway->count(); ++i)
        pathways << pathway->itemText(i);
    EXPECT_EQ(pathways, QStringList({s("ST3 Specialty Training"), s("Registrar \u2013 Trust Grade"),
                                     s("Locum Consultant"), s("Substantive Consultant")}));
    auto* specialty = d->findChild<QComboBox*>(s("specialtyField"));
    EXPECT_EQ(specialty->currentIndex(), -1);
    EXPECT_GT(specialty->count(), 0);
    // A title of only spaces counts as blank.
    d->findChild<QLineEdit*>(s("jobTitleField"))->setText(s("   "));
    test::click(d->findChild<QPushButton*>(s("addButton")));
    ASSERT_TRUE(test::waitUntil([&] { return dialog(s("addJobDialog")) == nullptr; }));
    EXPECT_EQ(h.location(), s("/jobs"));
    // The repository confirms that nothing was stored, not just that no card appeared.
    EXPECT_TRUE(test::await(jobs()->list()).isEmpty());

    // A title, no employer, a pathway and a specialty: the new job's page opens.
    test::click(shown<QPushButton>(s("addJobButton")));
    ASSERT_TRUE(test::waitUntil([&] { return dialog(s("addJobDialog")) != nullptr; }, 10000));
    d = dialog(s("addJobDialog"));
    d->findChild<QLineEdit*>(s("jobTitleField"))->setText(s("Locum Consultant in Acute Medicine"));
    // Index 2 is the third pathway, Locum Consultant, from the list checked above.
    d->findChild<QComboBox*>(s("pathwayField"))->setCurrentIndex(2);
    d->findChild<QComboBox*>(s("specialtyField"))->setCurrentIndex(0);
    test::click(d->findChild<QPushButton*>(s("addButton")));
    ASSERT_TRUE(test::waitUntil([&] { return detail() != nullptr; }, 10000));
    ASSERT_TRUE(waitLoaded());
    EXPECT_EQ(h.page()->findChild<QLabel*>(s("appBarTitle"))->text(),
              s("Locum Consultant in Acute Medicine"));
    // With no employer, the employer line is hidden.
    EXPECT_FALSE(shown(s("jobEmployer")));
    for (const QString& kind : {kDescription, kSpecification}) {
        EXPECT_EQ(text(s("documentState_") + kind), s("Not added"));
        EXPECT_EQ(shown<QPushButton>(s("upload_") + kind)->text(), s("Upload"));
        EXPECT_TRUE(shown<QPushButton>(s("paste_") + kind)->isEnabled());
    }
    auto* analyse = shown<QPushButton>(s("analyseButton"));
    EXPECT_EQ(analyse->text(), s("Analyse against my profile"));
    // Analysis stays disabled until a document exists.
    EXPECT_FALSE(analyse->isEnabled());
    EXPECT_FALSE(shown(s("jobResults")));
    EXPECT_EQ(shown<QToolButton>(s("deleteJobButton"))->toolTip(), s("Delete job"));
    EXPECT_EQ(test::unnamedControls(h.page()), QStringList());
    const QList<JobApplication> stored = test::await(jobs()->list());
    ASSERT_EQ(stored.size(), 1);
    // No employer is stored as an absent value, not as an empty string.
    EXPECT_EQ(stored[0].employer, std::nullopt);

    // Back on the list, read again; a second job with an employer comes first.
    h.router().pop();
    // A card without an employer carries only the analysis state as its subtitle.
    ASSERT_TRUE(test::waitUntil(
        [&] { return cards() == QStringList({s("Locum Consultant in Acute Medicine | Not analysed yet")}); },
        10000));
    // The employer has surrounding spaces, which the detail page and the card show trimmed.
    createJob(s("ST3 in General Surgery"), s("  Leeds Teaching Hospitals NHS Trust "));
    // list().first() is expected to be this newest job.
    h.router().push(Routes::job(test::await(jobs()->list()).first().id));
    ASSERT_TRUE(waitLoaded());
    EXPECT_EQ(text(s("jobEmployer")), s("Leeds Teaching Hospitals NHS Trust"));
    h.router().pop();
    ASSERT_TRUE(test::waitUntil(
        [&] {
            // With an employer, the subtitle joins it and the analysis state with a middle dot.
            return cards() == QStringList({s("ST3 in General Surgery | Leeds Teaching Hospitals NHS Trust "
                                             "\u00B7 Not analysed yet"),
                                           s("Locum Consultant in Acute Medicine | Not analysed yet")});
        },
        10000))
        << cards().join(s("\n")).toStdString();
}

TEST_F(JobScreensTest, APastedSpecificationIsAnalysedAndEveryPartOfTheResultIsShown) {
    // Without confirmed items the results would show the no-confirmed-items notice instead of
    // matches, as the next test checks.
    confirmProfile();
    const QString id = createJob(s("Consultant in Acute Medicine"), s("Leeds Teaching Hospitals NHS Trust"));
    // The list is opened first so the job page sits above it and the final pop returns to the
    // list.
    ASSERT_TRUE(openJobs());
    ASSERT_TRUE(openJob(id));

    // An empty paste starts nothing: the next paste is the first one sent.
    paste(kDescription, s("  \n\t "));

    test::click(shown<QPushButton>(s("paste_") + kSpecification));
    ASSERT_TRUE(test::waitUntil([&] { return dialog(s("pasteDialog")) != nullptr; }));
    QDialog* d = dialog(s("pasteDialog"));
    EXPECT_EQ(d->findChild<QLabel*>(s("dialogTitle"))->text(), s("Paste the person specification"));
    EXPECT_EQ(d->findChild<QPlainTextEdit*>(s("pasteField"))->placeholderText(),
              s("Paste the full text here"));
    d->findChild<QPlainTextEdit*>(s("pasteField"))->setPlainText(s(kSpecificationText));
    test::click(d->findChild<QPushButton*>(s("saveButton")));
    ASSERT_TRUE(test::waitUntil([&] { return text(s("busyMessage")) == s("Saving\u2026"); }));
    // While one document saves, the other document's paste button is disabled.
    EXPECT_FALSE(shown<QPushButton>(s("paste_") + kDescription)->isEnabled());
    ASSERT_TRUE(waitIdle());
    ASSERT_TRUE(test::waitUntil(
        [&] { return text(s("documentState_") + kSpecification) == s("Pasted text"); }, 10000));
    EXPECT_EQ(shown<QPushButton>(s("upload_") + kSpecification)->text(), s("Replace"));
    EXPECT_EQ(text(s("documentState_") + kDescription), s("Not added"));
    // A person specification alone is enough to analyse.
    EXPECT_TRUE(shown<QPushButton>(s("analyseButton"))->isEnabled());
    // Exactly one save reached the server, which shows the whitespace-only paste earlier sent
    // nothing.
    EXPECT_EQ(proxy.requestsTo("/rpc/set_job_document"), 1);

    paste(kDescription, s(kDescriptionText));
    ASSERT_TRUE(waitIdle());
    ASSERT_TRUE(
        test::waitUntil([&] { return text(s("documentState_") + kDescription) == s("Pasted text"); }, 10000));

    test::click(shown<QPushButton>(s("analyseButton")));
    ASSERT_TRUE(test::waitUntil(
        [&] { return text(s("busyMessage")) == s("Comparing with your confirmed profile\u2026"); }));
    // Analysis gets thirty seconds rather than the default twenty.
    ASSERT_TRUE(waitIdle(30000));
    ASSERT_TRUE(test::waitUntil([&] { return shown(s("jobResults")) != nullptr; }, 10000))
        << h.message().toStdString();
    h.shoot(s("job-analysis"));

    const JobApplication job = test::await(jobs()->get(id));
    ASSERT_TRUE(job.analysis);
    const JobAnalysis& a = *job.analysis;
    EXPECT_EQ(shown<QPushButton>(s("analyseButton"))->text(), s("Analyse again"));
    EXPECT_FALSE(shown(s("documentsChanged")));
    EXPECT_FALSE(shown(s("noConfirmedItems")));
    // The specification text lists three essential bullets and two desirable ones, which the
    // totals must match.
    EXPECT_EQ(a.essentialTotal, 3);
    EXPECT_EQ(a.desirableTotal, 2);
    // The met counts depend on the analysis, so the labels are compared with the stored values
    // rather than fixed numbers.
    EXPECT_EQ(text(s("essentialCount")), s("Essential criteria with evidence: %1 of 3").arg(a.essentialMet));
    EXPECT_EQ(text(s("desirableCount")), s("Desirable criteria with evidence: %1 of 2").arg(a.desirableMet));
    EXPECT_FALSE(shown(s("noMarkers")));

    ASSERT_FALSE(a.plan.isEmpty());
    EXPECT_EQ(text(s("planHeading")), s("Preparation plan"));
    // Plan rows are numbered from 1 in both object name and text, while gaps, strengths and
    // questions below are indexed from 0.
    for (qsizetype i = 0; i < a.plan.size(); ++i) {
        EXPECT_EQ(text(s("planNumber_%1").arg(i + 1)), QString::number(i + 1));
        EXPECT_EQ(text(s("planText_%1").arg(i + 1)), a.plan[i]);
    }
    ASSERT_FALSE(a.gaps.isEmpty());
    EXPECT_EQ(text(s("gapsHeading")), s("Gaps and missing evidence"));
    for (qsizetype i = 0; i < a.gaps.size(); ++i) {
        const Gap& gap = a.gaps[i];
        EXPECT_EQ(text(s("gap_%1Title").arg(i)), gap.criterion);
        // For an essential gap that is partly shown with suggestion S, the label reads Essential ·
        // partly shown, then a newline, then S; without a suggestion the newline is left out.
        QString detailLine = (gap.essential ? s("Essential") : s("Desirable")) + s(" \u00B7 ") +
                             (gap.partlyShown ? s("partly shown") : s("not shown"));
        if (gap.suggestion)
            detailLine += QLatin1Char('\n') + *gap.suggestion;
        EXPECT_EQ(text(s("gap_%1Detail").arg(i)), detailLine);
    }
    // The first gap listed is an essential one.
    EXPECT_TRUE(text(s("gap_0Detail")).startsWith(s("Essential \u00B7 ")));
    ASSERT_FALSE(a.strengths.isEmpty());
    EXPECT_EQ(text(s("strengthsHeading")), s("Strengths with evidence"));
    QStringList strengths;
    for (qsizetype i = 0; i < a.strengths.size(); ++i) {
        strengths << text(s("strength_%1Title").arg(i));
        EXPECT_EQ(text(s("strength_%1Detail").arg(i)), s("Your profile: ") + a.strengths[i].evidence);
    }
    // The confirmed MRCP qualification must appear as evidence for that criterion.
    EXPECT_TRUE(strengths.contains(s("MRCP (UK) or equivalent"))) << strengths.join(s(" | ")).toStdString();

    // Questions are read from the repository, and each one's tag must be one of these four labels.
    const QList<TailoredQuestion> questions = test::await(jobs()->questions(id));
    ASSERT_FALSE(questions.isEmpty());
    EXPECT_EQ(text(s("questionsHeading")), s("Tailored questions"));
    const QStringList tags{s("Person specification"), s("Job description"), s("Your USPs"),
                           s("Personalised")};
    for (qsizetype i = 0; i < questions.size(); ++i) {
        EXPECT_EQ(text(s("question_%1Title").arg(i)), questions[i].questionText);
        EXPECT_TRUE(tags.contains(text(s("question_%1Detail").arg(i))));
    }
    ASSERT_FALSE(a.duties.isEmpty());
    EXPECT_EQ(text(s("dutiesHeading")), s("Key duties in the job description"));
    // Only the first duty of each area is checked, shown with a bullet and a space before it.
    for (const auto& [area, duties] : a.duties)
        EXPECT_EQ(text(s("duty_%1_0").arg(area)), s("\u2022 ") + duties[0]);
    EXPECT_EQ(text(s("dutyArea_education")), s("Teaching and training"));
    EXPECT_EQ(text(s("resultsNote")), s("Matches use only the items you confirmed in your profile. This is a "
                                        "preparation aid, not a shortlisting decision."));
    EXPECT_EQ(test::unnamedControls(h.page()), QStringList());

    // A document changed after the analysis: the results stay, marked as older than the documents.
    paste(kDescription, s(kDescriptionText) + s("\u2022 Take part in the departmental audit programme\n"));
    ASSERT_TRUE(waitIdle());
    // Pasting a changed description marks the results as out of date while keeping them visible.
    ASSERT_TRUE(test::waitUntil([&] { return shown(s("documentsChanged")) != nullptr; }, 10000));
    EXPECT_EQ(text(s("documentsChanged")), s("Documents changed since the last analysis."));
    EXPECT_TRUE(shown(s("jobResults")));

    h.router().pop();
    ASSERT_TRUE(test::waitUntil(
        [&] {
            // Once analysed, the card subtitle shows the essential count instead of Not analysed
            // yet.
            return cards() ==
                   QStringList({s("Consultant in Acute Medicine | Leeds Teaching Hospitals NHS Trust \u00B7 "
                                  "%1 of 3 essential criteria evidenced")
                                    .arg(a.essentialMet)});
        },
        10000))
        << cards().join(s("\n")).toStdString();
}

// Runs the analysis without confirming a profile first, so the results report that nothing could
// be matched.
TEST_F(JobScreensTest, WithoutConfirmedItemsTheResultsSayNothingCouldBeMatched) {
    const QString id = createJob(s("Consultant in Acute Medicine"));
    ASSERT_TRUE(openJob(id));
    paste(kSpecification, s(kSpecificationText));
    ASSERT_TRUE(waitIdle());
    // The button only enables once the saved specification is reflected on the page.
    ASSERT_TRUE(test::waitUntil([&] { return shown<QPushButton>(s("analyseButton"))->isEnabled(); }, 10000));
    test::click(shown<QPushButton>(s("analyseButton")));
    ASSERT_TRUE(waitIdle(30000));
    ASSERT_TRUE(test::waitUntil([&] { return shown(s("jobResults")) != nullptr; }, 10000))
        << h.message().toStdString();
    EXPECT_EQ(text(s("noConfirmedItemsText")),
              s("Your profile has no confirmed items yet, so nothing could be matched. Confirm your CV and "
                "profile, then analyse again."));
}

TEST_F(JobScreensTest, RefusedFilesAreReportedBeforeAnythingIsSentAndAnUnreadableOneWhenAnalysed) {
    const QString id = createJob(s("ST3 in General Surgery"));
    ASSERT_TRUE(openJob(id));
    struct Case {
        const char* name;
        qint64 size;
        const char* message;
    };
    // Each case must be refused on the client: an empty file, a wrong extension, and a file one
    // byte over 10 MB, which is 10485761 bytes.
    const Case cases[] = {
        {"empty.pdf", 0, "That file is empty."},
        {"notes.txt", 100, "Please choose a PDF, DOC or DOCX file."},
        {"huge.docx", 10LL * 1024 * 1024 + 1, "That file is over 10 MB."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = writeFile(s(c.name), QByteArray());
        // resize extends the empty file with zero bytes to the wanted size without building the
        // data in memory.
        ASSERT_TRUE(QFile(path).resize(c.size));
        nextFile = path;
        test::click(readyUpload(kSpecification));
        ASSERT_TRUE(waitIdle());
        ASSERT_TRUE(test::waitUntil([&] { return h.message() == s(c.message); }, 10000))
            << h.message().toStdString();
    }
    // The stub recorded the extensions the chooser was offered.
    EXPECT_EQ(offeredExtensions, QStringList({s("pdf"), s("doc"), s("docx")}));
    // No upload request was made for any refused file, and the job has no documents.
    EXPECT_EQ(proxy.requestsTo("/rpc/set_job_document"), 0);
    EXPECT_TRUE(test::await(jobs()->documents(id)).isEmpty());

    // A cancelled chooser starts nothing.
    nextFile.reset();
    // The count before the click shows when the chooser has actually been asked.
    const int shownBefore = choosersShown;
    test::click(readyUpload(kSpecification));
    // The chooser is asked from the event loop: wait for it rather than look at once.
    ASSERT_TRUE(test::waitUntil([&] { return choosersShown == shownBefore + 1; }));
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(proxy.requestsTo("/rpc/set_job_document"), 0);

    // A file with the right name but not a document is stored, then cannot be read.
    nextFile = writeFile(s("Person specification.PDF"), QByteArray("These bytes are not a PDF at all."));
    test::click(readyUpload(kSpecification));
    ASSERT_TRUE(test::waitUntil([&] { return choosersShown == shownBefore + 2; }));
    ASSERT_TRUE(waitIdle());
    // The document state shows the chosen file's name.
    ASSERT_TRUE(test::waitUntil(
        [&] { return text(s("documentState_") + kSpecification) == s("Person specification.PDF"); }, 10000))
        << h.message().toStdString();
    EXPECT_EQ(shown<QPushButton>(s("upload_") + kSpecification)->text(), s("Replace"));
    const QList<JobDocument> documents = test::await(jobs()->documents(id));
    ASSERT_EQ(documents.size(), 1);
    ASSERT_TRUE(documents[0].storagePath);
    EXPECT_TRUE(documents[0].storagePath->endsWith(s(".pdf")));

    // The file fails only at analysis, which reports it and leaves no results.
    test::click(shown<QPushButton>(s("analyseButton")));
    ASSERT_TRUE(waitIdle(30000));
    ASSERT_TRUE(test::waitUntil(
        [&] { return h.message() == s("We could not read that file. Try pasting the text instead."); },
        10000))
        << h.message().toStdString();
    // Still usable: the documents can be pasted instead.
    EXPECT_TRUE(shown<QPushButton>(s("paste_") + kSpecification)->isEnabled());
    EXPECT_FALSE(shown(s("jobResults")));
}

TEST_F(JobScreensTest, DeletingAJobAsksFirstThenLeavesForTheListWithoutIt) {
    const QString keep = createJob(s("ST3 in General Surgery"));
    const QString drop = createJob(s("Consultant in Acute Medicine"));
    ASSERT_TRUE(openJobs());
    ASSERT_EQ(cards().size(), 2);
    ASSERT_TRUE(openJob(drop));
    // The job gets a stored document before it is deleted.
    paste(kSpecification, s(kSpecificationText));
    ASSERT_TRUE(waitIdle());

    // "Cancel" keeps it.
    test::click(shown<QToolButton>(s("deleteJobButton")));
    ASSERT_TRUE(test::waitUntil([&] { return dialog(s("deleteJobDialog")) != nullptr; }));
    auto* ask = qobject_cast<ConfirmDialog*>(dialog(s("deleteJobDialog")));
    EXPECT_EQ(ask->findChild<QLabel*>(s("dialogTitle"))->text(), s("Delete this job?"));
    EXPECT_EQ(ask->findChild<QLabel*>(s("dialogBody"))->text(),
              s("Its documents, analysis and tailored questions are deleted permanently."));
    EXPECT_EQ(ask->confirmButton()->text(), s("Delete"));
    // Dismissing keeps the page and both jobs.
    test::click(ask->dismissButton());
    ASSERT_TRUE(test::waitUntil([&] { return dialog(s("deleteJobDialog")) == nullptr; }));
    EXPECT_EQ(h.location(), Routes::job(drop));
    EXPECT_EQ(test::await(jobs()->list()).size(), 2);

    // "Delete" removes it and goes back to the list, which no longer shows it.
    dialogs().answerNextDialog(QDialog::Accepted);
    test::click(shown<QToolButton>(s("deleteJobButton")));
    ASSERT_TRUE(test::waitUntil([&] { return h.location() == s("/jobs"); }, 10000));
    ASSERT_TRUE(test::waitUntil(
        [&] { return cards() == QStringList({s("ST3 in General Surgery | Not analysed yet")}); }, 10000))
        << cards().join(s("\n")).toStdString();
    const QList<JobApplication> left = test::await(jobs()->list());
    ASSERT_EQ(left.size(), 1);
    EXPECT_EQ(left[0].id, keep);

    // Opened on its own, with nothing beneath: deleting goes to the list.
    h.router().go(Routes::job(keep));
    ASSERT_TRUE(waitLoaded());
    dialogs().answerNextDialog(QDialog::Accepted);
    test::click(shown<QToolButton>(s("deleteJobButton")));
    // Both the location and the current page must be the list before its empty state is checked.
    ASSERT_TRUE(test::waitUntil([&] { return h.location() == s("/jobs") && list(); }, 10000));
    // The extra output lists the cards, the load failure text and the harness message when the
    // empty state never appears.
    ASSERT_TRUE(test::waitUntil([&] { return shown(s("jobsEmpty")) != nullptr; }, 10000))
        << cards().join(s("\n")).toStdString() << text(s("jobsLoadFailed")).toStdString()
        << h.message().toStdString();
}

TEST_F(JobScreensTest, PagesThatCannotReadTheirJobsSaySo) {
    const QString id = createJob(s("ST3 in General Surgery"));
    // Every request to the job applications path fails with a 500 error, so both the list and the
    // detail screen show their load failures.
    proxy.fail("/rest/v1/candidate_job_applications", 500, R"({"message":"broken"})");
    // openJobs and openJob still succeed, because they accept the failure states as settled.
    ASSERT_TRUE(openJobs());
    EXPECT_EQ(text(s("jobsLoadFailed")), s("Could not load your jobs."));
    ASSERT_TRUE(openJob(id));
    EXPECT_EQ(text(s("jobLoadFailed")), s("Could not load this job."));
    // Without a loaded job, the app bar falls back to a generic title and no analyse button is
    // shown.
    EXPECT_EQ(h.page()->findChild<QLabel*>(s("appBarTitle"))->text(), s("Job"));
    EXPECT_FALSE(shown(s("analyseButton")));
}

} // namespace
