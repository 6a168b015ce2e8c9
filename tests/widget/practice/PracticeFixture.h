#pragma once

// The practice screen's test kit: a candidate past the second step on a real server, one route away
// from practising a bank question.
#include "backend/BackendClient.h"
#include "core/router/Routes.h"
#include "core/theme/ConfirmDialog.h"
#include "core/theme/DialogService.h"
#include "core/theme/MessageBar.h"
#include "core/ui/Router.h"
#include "data/AnswerFeedbackRepository.h"
#include "data/PracticeRepository.h"
#include "data/VoiceRepository.h"
#include "data/providers/PracticeProviders.h"
#include "data/providers/ReportProviders.h"
#include "data/providers/VoiceProviders.h"
#include "features/practice/PracticeFeedbackView.h"
#include "features/practice/PracticeScreen.h"
#include "tests/support/Accessibility.h"
#include "tests/support/AppHarness.h"
#include "tests/support/FaultProxy.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/TestSupport.h"
#include "tests/widget/home/HomeTestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDateTime>
#include <QJsonArray>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <atomic>
#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

QString s(const char* text) {
    return QString::fromUtf8(text);
}

// Says none of the words of the cannula follow-up's trigger, so that follow-up is asked.
const char* kAnswer =
    "I would see the man whose NEWS2 has risen first and assess him with an ABCDE approach, treating "
    "possible sepsis. I would ask the nurse to start repeat observations and blood cultures on the phone, "
    "keep a written task list, come back to the emergency referral for a serial troponin, and escalate to "
    "my consultant early if the workload became unsafe.";

// A British English voice installed on the (fake) synthesiser, so the interviewer can speak.
void installBritishVoice(test::AppHarness& h) {
    h.platform.speech.installed = {{{s("name"), s("Amy")},
                                    {s("locale"), s("en_GB")},
                                    {s("network_required"), s("0")},
                                    {s("quality"), s("high")},
                                    {s("identifier"), s("amy")},
                                    {s("gender"), s("female")}}};
}

// A candidate past the second step on a real server, with the practice screen one route away.
class PracticeFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(server->running()) << "panelwise-server did not start; it must be built with the tests";
        installBritishVoice(h);
        email = test::startAsNewCandidate(h, *server, s("practice"));
        ASSERT_FALSE(email.isEmpty());
        ASSERT_TRUE(test::passSecondStep(h, *server, email));
        questionId = questionWithCode(s("ST3-CLN-01"));
        ASSERT_FALSE(questionId.isEmpty());
    }

    QString questionWithCode(const QString& code) {
        const QJsonArray questions =
            test::await(h.client()->rpc(s("list_questions"), QJsonObject{{s("p_pathway"), s("st3")},
                                                                         {s("p_category"), 1},
                                                                         {s("p_specialty"), QJsonValue()},
                                                                         {s("p_subcategory"), QJsonValue()},
                                                                         {s("p_format"), QJsonValue()}}))
                .toArray();
        for (const QJsonValue& q : questions)
            if (q.toObject().value(s("code")).toString() == code)
                return q.toObject().value(s("id")).toString();
        return {};
    }

    void agreeInAdvance() { test::await(h.app->container().read(answerFeedbackRepositoryProvider)->agree()); }

    PracticeScreen* screen() { return qobject_cast<PracticeScreen*>(h.page()); }

    template <typename T> T* onPage(const QString& objectName) {
        QWidget* page = h.page();
        return page ? page->findChild<T*>(objectName) : nullptr;
    }

    // The sheet or dialog of that name now showing over the window.
    QWidget* shown(const QString& objectName) {
        for (auto* w : h.window.findChildren<QWidget*>(objectName))
            if (w->isVisible())
                return w;
        return nullptr;
    }

    // The consent or leave dialog now showing over the window.
    ConfirmDialog* dialog(const QString& objectName) {
        for (auto* d : h.window.findChildren<ConfirmDialog*>(objectName))
            if (d->isVisible())
                return d;
        return nullptr;
    }

    // Opens the bank question, then its practice over it, as the Practise button does.
    void openPractice() {
        h.router().go(Routes::question(questionId));
        h.router().push(Routes::questionPractise(questionId));
        ASSERT_TRUE(screen());
    }

    bool waitForQuestion() {
        return test::waitUntil(
            [&] {
                return screen() && screen()->hasStarted() && !screen()->isSending() &&
                       onPage<QPlainTextEdit>(s("answerField"));
            },
            15000);
    }

    bool waitUntilSent() {
        return test::waitUntil([&] { return screen() && !screen()->isSending(); }, 15000);
    }

    void type(const QString& text) {
        auto* field = onPage<QPlainTextEdit>(s("answerField"));
        ASSERT_TRUE(field);
        field->setFocus();
        field->setPlainText(text);
    }

    QString text(const QString& objectName) {
        auto* label = onPage<QLabel>(objectName);
        return label ? label->text() : QString();
    }

    std::optional<test::ServerProcess> server{std::in_place, QStringList{s("--confirm-email"), s("off")}};
    test::FaultProxy proxy{server->baseUrl()};
    test::AppHarness h{proxy.url()};
    QString email;
    QString questionId;
};

} // namespace
