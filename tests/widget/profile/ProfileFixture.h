#pragma once

// The profile screen's test kit: a new candidate on a real server, the screen one route away, a
// file chooser that answers with files the test writes, and DOCX CVs built on the spot.
#include "backend/BackendClient.h"
#include "components/OpenFileChooser.h"
#include "core/router/Routes.h"
#include "core/theme/DialogService.h"
#include "core/ui/Router.h"
#include "data/CvRepository.h"
#include "data/providers/CvProviders.h"
#include "features/profile/ProfileScreen.h"
#include "tests/support/AppHarness.h"
#include "tests/support/FaultProxy.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/TestSupport.h"
#include "tests/widget/home/HomeTestSupport.h"

#include <QCheckBox>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <zip.h>

namespace profiletest {

inline QString s(const char* text) {
    return QString::fromUtf8(text);
}

// A paragraph of a generated DOCX: a heading, a bulleted item or plain text.
struct Para {
    enum Kind { heading, bullet, plain } kind;
    std::string text;
};

// A DOCX archive (deflated, as Word writes it) whose body holds the paragraphs.
inline QByteArray docxOf(const std::vector<Para>& paragraphs) {
    std::string body;
    for (const Para& p : paragraphs) {
        body += "<w:p>";
        if (p.kind == Para::heading)
            body += "<w:pPr><w:pStyle w:val=\"Heading1\"/></w:pPr>";
        if (p.kind == Para::bullet)
            body += "<w:pPr><w:pStyle w:val=\"ListParagraph\"/><w:numPr><w:ilvl w:val=\"0\"/><w:numId "
                    "w:val=\"1\"/></w:numPr></w:pPr>";
        body += "<w:r><w:t xml:space=\"preserve\">" + p.text + "</w:t></w:r></w:p>";
    }
    const std::vector<std::pair<std::string, std::string>> parts{
        {"[Content_Types].xml",
         R"(<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="xml" ContentType="application/xml"/></Types>)"},
        {"word/document.xml",
         R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?><w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><w:body>)" +
             body + "<w:sectPr/></w:body></w:document>"},
        {"word/styles.xml",
         R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?><w:styles xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><w:style w:type="paragraph" w:styleId="Normal"><w:name w:val="Normal"/></w:style><w:style w:type="paragraph" w:styleId="Heading1"><w:name w:val="heading 1"/><w:pPr><w:outlineLvl w:val="0"/></w:pPr></w:style><w:style w:type="paragraph" w:styleId="ListParagraph"><w:name w:val="List Paragraph"/></w:style></w:styles>)"}};
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
    if (!archive)
        return {};
    zip_source_keep(buffer);
    for (const auto& [name, content] : parts) {
        zip_source_t* source = zip_source_buffer(archive, content.data(), content.size(), 0);
        zip_file_add(archive, name.c_str(), source, ZIP_FL_OVERWRITE);
    }
    zip_close(archive);
    zip_source_open(buffer);
    zip_source_seek(buffer, 0, SEEK_END);
    const zip_int64_t size = zip_source_tell(buffer);
    zip_source_seek(buffer, 0, SEEK_SET);
    QByteArray bytes(static_cast<qsizetype>(size), '\0');
    zip_source_read(buffer, bytes.data(), static_cast<zip_uint64_t>(size));
    zip_source_close(buffer);
    zip_source_free(buffer);
    return bytes;
}

// The CV of a fictional core surgical trainee: teaching, audit and courses under their headings.
inline QByteArray traineeCv() {
    return docxOf({
        {Para::plain, "Dr Imogen Farrow-Lidstone"},
        {Para::heading, "Teaching"},
        {Para::bullet,
         "Taught clinical examination skills to final-year medical students every week for a year"},
        {Para::bullet, "Organised a regional suturing workshop for foundation doctors with twenty attendees"},
        {Para::heading, "Audit and Quality Improvement"},
        {Para::bullet,
         "Completed a two-cycle audit of antibiotic prescribing on the surgical wards, improving "
         "compliance with local guidance"},
        {Para::heading, "Courses"},
        {Para::bullet, "Basic Surgical Skills course, Royal College of Surgeons of England"},
        {Para::bullet, "Advanced Trauma Life Support provider course"},
    });
}

// A candidate on a real server with the profile screen one route away, and a file chooser that
// answers with `nextFile` (none: the candidate cancels).
class ProfileFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(server->running()) << "panelwise-server did not start; it must be built with the tests";
        ASSERT_TRUE(files.isValid());
        email = test::startAsNewCandidate(h, *server, s("profile"));
        ASSERT_FALSE(email.isEmpty());
        h.app->container().overrideWith(
            openFileChooserProvider,
            std::make_shared<OpenFileChooser>(OpenFileChooser{
                [this](QWidget*, QString, QStringList extensions) -> QCoro::Task<std::optional<QString>> {
                    offeredExtensions = extensions;
                    ++choosersShown;
                    co_return nextFile;
                }}));
    }

    std::shared_ptr<CvRepository> cv() { return h.app->container().read(cvRepositoryProvider); }
    DialogService& dialogs() { return *h.app->container().read(dialogServiceProvider); }
    ProfileScreen* screen() { return qobject_cast<ProfileScreen*>(h.page()); }

    // Opens the profile over the dashboard and waits until the CV card and the profile have loaded.
    bool openProfile() {
        h.router().push(Routes::profile);
        return test::waitUntil(
            [&] {
                auto* card = onPage<QWidget>(s("cvCard"));
                auto* banner = onPage<QLabel>(s("reviewBanner"));
                // Widgets added to a shown page are shown by the event loop a moment later.
                return screen() && card && card->isVisible() && banner && banner->isVisible();
            },
            10000);
    }

    // Presses Back and waits until the screen is gone, and with it its watches: the next screen
    // then reads everything afresh.
    bool leaveProfile() {
        QPointer<QWidget> leaving = screen();
        test::click(onPage<QWidget>(s("backButton")));
        // The router lets the page go later; a test body is no event loop that would get there.
        return h.waitForPath(s("/dashboard")) && test::waitUntil([&] {
                   QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                   return leaving.isNull();
               });
    }

    // Writes `bytes` to a file of that name for the chooser to answer with next.
    QString writeFile(const QString& name, const QByteArray& bytes) {
        const QString path = files.filePath(name);
        QFile file(path);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(bytes);
        file.close();
        return path;
    }

    template <typename T = QWidget> T* onPage(const QString& objectName) {
        QWidget* page = h.page();
        return page ? page->findChild<T*>(objectName) : nullptr;
    }

    QString text(const QString& objectName) {
        auto* label = onPage<QLabel>(objectName);
        return label ? label->text() : QString();
    }

    // Whether the widget is on the page and neither it nor a parent was hidden on purpose. (A widget
    // just added is shown by the event loop a moment later; that wait does not make it hidden.)
    bool shownOnPage(const QString& objectName) {
        QWidget* w = onPage<QWidget>(objectName);
        if (!w)
            return false;
        for (QWidget* p = w; p && p != h.page(); p = p->parentWidget())
            if (p->isHidden() && p->testAttribute(Qt::WA_WState_ExplicitShowHide))
                return false;
        return true;
    }

    // The dialog of that name now showing over the window.
    QDialog* dialog(const QString& objectName) {
        for (auto* d : h.window.findChildren<QDialog*>(objectName))
            if (d->isVisible())
                return d;
        return nullptr;
    }

    bool waitIdle(int timeoutMs = 20000) {
        return test::waitUntil([&] { return screen() && !screen()->isBusy(); }, timeoutMs);
    }

    // Presses Upload (or Replace) with `path` as the chosen file.
    void upload(const QString& path) {
        nextFile = path;
        test::click(onPage<QPushButton>(s("uploadButton")));
    }

    // Uploads the file and waits until the screen shows it as read (or reports why not).
    bool uploadAndWait(const QString& path) {
        upload(path);
        return test::waitUntil([&] { return screen() && screen()->isBusy(); }, 5000) && waitIdle() &&
               test::waitUntil([&] { return text(s("cvTitle")) == QFileInfo(path).fileName(); }, 10000);
    }

    // Fetches an address the way a browser would, giving the body, or none when it was refused.
    std::optional<QByteArray> fetch(const QString& address) {
        QNetworkAccessManager network;
        QNetworkReply* reply = network.get(QNetworkRequest(QUrl(address)));
        test::waitUntil([&] { return reply->isFinished(); }, 10000);
        std::optional<QByteArray> body;
        if (reply->isFinished() && reply->error() == QNetworkReply::NoError)
            body = reply->readAll();
        reply->deleteLater();
        return body;
    }

    std::optional<test::ServerProcess> server{std::in_place, QStringList{s("--confirm-email"), s("off")}};
    test::FaultProxy proxy{server->baseUrl()};
    test::AppHarness h{proxy.url()};
    QTemporaryDir files;
    QString email;
    std::optional<QString> nextFile;
    QStringList offeredExtensions;
    int choosersShown = 0;
};

} // namespace profiletest
