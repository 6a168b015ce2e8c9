/*
 * End-to-end widget tests of the USP screen against a real server process reached through a
 * FaultProxy. The proxy can count requests to a path and make a path fail. The fixture members are
 * built in declaration order: the server, then the proxy aimed at it, then the harness aimed at
 * the proxy. SetUp then signs up a fresh candidate. Helpers seed USPs through the repository, open
 * the screen, find the visible copy of a named control, and drive the editor, menus and drops.
 * Changes make a round trip to the server, so tests wait for the list to show a state and for
 * isBusy() to clear before checking anything further.
 */
#include "features/usps/UspScreen.h"
#include "backend/BackendClient.h"
#include "core/router/Routes.h"
#include "core/theme/DialogService.h"
#include "core/ui/Router.h"
#include "data/CvRepository.h"
#include "data/UspRepository.h"
#include "data/providers/CareerProviders.h"
#include "data/providers/CvProviders.h"
#include "domain/profile/ProfessionalProfile.h"
#include "features/usps/TopFiveList.h"
#include "features/usps/UspCard.h"
#include "tests/support/Accessibility.h"
#include "tests/support/AppHarness.h"
#include "tests/support/FaultProxy.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/TestSupport.h"
#include "tests/widget/home/HomeTestSupport.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDropEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

QString s(const char* text) {
    return QString::fromUtf8(text);
}

// The message the test expects when suggestions are asked for before anything has been confirmed.
const QString kNotConfirmed =
    s("Confirm at least some items in your CV and profile first \u2014 suggestions only use "
      "confirmed items.");

class UspScreenTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // If the server process did not start, every test stops here with a message that says why,
        // rather than timing out later.
        ASSERT_TRUE(server->running()) << "panelwise-server did not start; it must be built with the tests";
        // An empty email means the sign-up did not complete, and every later step depends on a
        // signed-in candidate.
        email = test::startAsNewCandidate(h, *server, s("usps"));
        ASSERT_FALSE(email.isEmpty());
    }

    std::shared_ptr<UspRepository> usps() { return h.app->container().read(uspRepositoryProvider); }
    DialogService& dialogs() { return *h.app->container().read(dialogServiceProvider); }
    UspScreen* screen() { return qobject_cast<UspScreen*>(h.page()); }

    // Adds accepted USPs in the candidate's own words, oldest first; their ids in the same order.
    QStringList seed(const QStringList& statements) {
        // Adds are awaited one at a time, in order. Ids are then matched to statements by their
        // text, so statements must be distinct; one that matches nothing is skipped, which is why
        // callers check the size of the result.
        for (const QString& statement : statements)
            test::await(usps()->add(statement, UspDomain::clinicalExpertise));
        QStringList ids;
        const QList<Usp> all = test::await(usps()->all());
        for (const QString& statement : statements)
            for (const Usp& usp : all)
                if (usp.statement == statement)
                    ids << usp.id;
        return ids;
    }

    // Opens the screen over the dashboard and waits until the list has loaded.
    bool openUsps() {
        // push() keeps the dashboard underneath. The wait ends on either the top-five heading or
        // the load-failure label, so failed loads end it too instead of running to the 10 s limit.
        h.router().push(Routes::usps);
        return test::waitUntil(
            [&] { return shown<QLabel>(s("topFiveHeading")) || shown<QLabel>(s("uspLoadFailed")); }, 10000);
    }

    // The control of that name the page shows now (one being taken down is hidden already).
    template <typename T = QWidget> T* shown(const QString& objectName) {
        // While an old page is being taken down, two widgets can share a name. Only one that is
        // visible relative to the page counts, so a hidden window does not hide every control.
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
        return label ? label->text() : QString();
    }

    // The ids of the top five as the page ranks them.
    QStringList topFive() {
        auto* list = shown<TopFiveList>(s("topFiveList"));
        return list ? list->order() : QStringList();
    }

    // Which part of the page shows the USP: "top", "other", "suggested", or "" when none.
    QString placeOf(const QString& id) {
        // Checked in this order: a card whose parent is the top-five list is "top", a card with an
        // accept button is "suggested", and any other shown card is "other".
        auto* card = shown<UspCard>(s("usp_") + id);
        if (!card)
            return {};
        if (qobject_cast<TopFiveList*>(card->parentWidget()))
            return s("top");
        if (card->findChild<QPushButton*>(s("accept_") + id))
            return s("suggested");
        return s("other");
    }

    bool waitForTopFive(const QStringList& ids) {
        // The order is shown before the server answers, so waiting only on the order could pass
        // before the save finishes. isBusy() clearing marks the end of the round trip.
        return test::waitUntil([&] { return topFive() == ids && screen() && !screen()->isBusy(); }, 10000);
    }

    void chooseFromMenu(const QString& id, const QString& action) {
        auto* button = shown<QToolButton>(s("uspMenu_") + id);
        ASSERT_TRUE(button);
        // The entry is found by object name among the menu's children and triggered directly, so
        // the menu is never popped up.
        QAction* entry = button->menu()->findChild<QAction*>(action);
        ASSERT_TRUE(entry) << action.toStdString();
        entry->trigger();
    }

    QDialog* editor() {
        // Only a visible editor counts, so an editor that has been closed but can still be found
        // as a child reads as none.
        for (auto* d : h.window.findChildren<QDialog*>(s("uspEditor")))
            if (d->isVisible())
                return d;
        return nullptr;
    }

    // Types into the open editor, picks the area and presses Save.
    void saveInEditor(const QString& statement, std::optional<UspDomain> area = std::nullopt) {
        QDialog* d = editor();
        ASSERT_TRUE(d);
        d->findChild<QPlainTextEdit*>(s("statementField"))->setPlainText(statement);
        if (area) {
            auto* box = d->findChild<QComboBox*>(s("areaField"));
            box->setCurrentIndex(box->findText(UspDomains::label(*area)));
        }
        test::click(d->findChild<QPushButton*>(s("saveButton")));
    }

    // Drops the card `id` onto the top-five list at height `y`, as a drag from its handle ends.
    void dropAt(const QString& id, int y) {
        // Sends enter, move and drop events carrying the card id under the handle's MIME type, at
        // the list's horizontal middle. If the enter is refused, the list would ignore the rest,
        // so the test stops there.
        auto* list = shown<TopFiveList>(s("topFiveList"));
        ASSERT_TRUE(list);
        QMimeData data;
        data.setData(RankHandle::mimeType(), id.toUtf8());
        const QPoint at(list->width() / 2, y);
        QDragEnterEvent enter(at, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(list, &enter);
        ASSERT_TRUE(enter.isAccepted());
        QDragMoveEvent move(at, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(list, &move);
        QDropEvent drop(QPointF(at), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(list, &drop);
        EXPECT_TRUE(drop.isAccepted());
    }

    // Confirms a profile with teaching, audit and leadership items, as saving the profile does.
    void confirmProfile() {
        using Sections = ProfessionalProfile::Sections;
        // Three sections, each with one item marked true, are confirmed straight through the CV
        // repository, without going through the UI, so the server has confirmed material to
        // suggest from.
        const ProfessionalProfile profile(
            Sections{
                {ProfileSection::teaching,
                 {{s("t1"), s("Taught clinical examination skills to final-year medical students every week"),
                   true}}},
                {ProfileSection::auditQi,
                 {{s("a1"), s("Completed a two-cycle audit of antibiotic prescribing on the surgical wards"),
                   true}}},
                {ProfileSection::leadership,
                 {{s("l1"), s("Led the junior doctors' rota redesign as chief registrar"), true}}}},
            std::nullopt);
        test::await(h.app->container().read(cvRepositoryProvider)->confirm(profile));
    }

    // Declaration order matters: the proxy needs the server's base URL, and the harness needs the
    // proxy's URL.
    std::optional<test::ServerProcess> server{std::in_place, QStringList{s("--confirm-email"), s("off")}};
    test::FaultProxy proxy{server->baseUrl()};
    test::AppHarness h{proxy.url()};
    QString email;
};

TEST_F(UspScreenTest, WithNoUspsTheScreenExplainsTheTopFiveAndNamesEveryControl) {
    ASSERT_TRUE(openUsps());
    EXPECT_EQ(h.page()->findChild<QLabel*>(s("appBarTitle"))->text(), s("Your USPs"));
    EXPECT_EQ(text(s("uspIntro")), s("Your strongest five points to lead with at interview."));
    EXPECT_EQ(shown<QPushButton>(s("suggestButton"))->text(), s("Suggest from my confirmed profile"));
    EXPECT_EQ(text(s("topFiveHeading")), s("Top five (0/5)"));
    EXPECT_EQ(text(s("topFiveEmpty")), s("Accept USPs below and add them here."));
    // With nothing accepted, the list, the section headings and the busy bar must be absent, not
    // just empty.
    for (const char* absent : {"topFiveList", "otherHeading", "suggestionsHeading", "busyBar"})
        EXPECT_FALSE(shown(s(absent))) << absent;
    auto* add = shown<QPushButton>(s("addOwnButton"));
    ASSERT_TRUE(add);
    EXPECT_EQ(add->text(), s("Add your own"));
    // The floating button sits inside the page, at its bottom corner.
    EXPECT_TRUE(screen()->rect().contains(add->geometry()));
    EXPECT_GT(add->geometry().top(), screen()->height() / 2);
    int checked = 0;
    // unnamedControls lists the controls that have no accessible name. Requiring at least 4
    // checked controls keeps the empty result from passing without anything being inspected.
    EXPECT_EQ(test::unnamedControls(h.page(), &checked), QStringList());
    EXPECT_GE(checked, 4);
}

TEST_F(UspScreenTest, TheEditorSavesAStatementOfFiveCharactersOrMoreInItsArea) {
    ASSERT_TRUE(openUsps());
    test::click(shown<QPushButton>(s("addOwnButton")));
    ASSERT_TRUE(test::waitUntil([&] { return editor() != nullptr; }));
    QDialog* d = editor();
    EXPECT_EQ(d->findChild<QLabel*>(s("dialogTitle"))->text(), s("Add a USP"));
    EXPECT_EQ(d->findChild<QComboBox*>(s("areaField"))->currentText(), s("Clinical expertise"));
    EXPECT_EQ(d->findChild<QComboBox*>(s("areaField"))->count(), 12);
    EXPECT_EQ(d->findChild<QLabel*>(s("addNote"))->text(),
              s("Only add something true that you can give an example of at interview."));
    EXPECT_FALSE(d->findChild<QLabel*>(s("fromCvNote")));
    EXPECT_EQ(test::unnamedControls(d), QStringList());

    // Counted after the white space around it is taken off.
    struct Case {
        const char* typed;
        bool closes;
    };
    // Each input is under five characters once white space is trimmed ("   abcd \n " trims to
    // four), so Save leaves the same dialog open.
    for (const Case& c : {Case{"abcd", false}, Case{"   abcd \n ", false}, Case{"", false}}) {
        SCOPED_TRACE(c.typed);
        saveInEditor(s(c.typed));
        EXPECT_EQ(editor(), d);
    }
    // Longer than the field takes: cut at 300, with the counter at its limit.
    auto* field = d->findChild<QPlainTextEdit*>(s("statementField"));
    // 310 characters are cut to the 300 the field allows, and the counter shows the limit.
    field->setPlainText(QString(310, QLatin1Char('x')));
    EXPECT_EQ(field->toPlainText().size(), 300);
    EXPECT_EQ(d->findChild<QLabel*>(s("statementCounter"))->text(), s("300/300"));

    // "  Abcde  " trims to exactly five characters, the shortest accepted. It is stored without
    // the spaces and in the Teaching area picked here.
    saveInEditor(s("  Abcde  "), UspDomain::teaching);
    ASSERT_TRUE(test::waitUntil([&] { return editor() == nullptr; }));
    QString id;
    ASSERT_TRUE(test::waitUntil(
        [&] {
            // The screen held no USPs before, so the one visible card is the new one.
            for (auto* card : h.page()->findChildren<UspCard*>())
                if (card->isVisibleTo(h.page()))
                    id = card->uspId();
            return !id.isEmpty() && !screen()->isBusy();
        },
        10000));
    EXPECT_EQ(text(s("uspStatement_") + id), s("Abcde"));
    EXPECT_EQ(text(s("uspOrigin_") + id), s("Teaching \u00B7 your own words"));
    EXPECT_EQ(placeOf(id), s("other"));
    EXPECT_EQ(text(s("otherHeading")), s("Other accepted"));
    const QList<Usp> stored = test::await(usps()->all());
    ASSERT_EQ(stored.size(), 1);
    // A USP added by hand is stored as candidate_confirmed and already accepted, which is why it
    // lands under "Other accepted" rather than among suggestions.
    EXPECT_EQ(stored[0].source, s("candidate_confirmed"));
    EXPECT_EQ(stored[0].status, UspStatus::accepted);

    // Editing opens on what is there; a cancelled editor changes nothing.
    chooseFromMenu(id, s("editAction"));
    ASSERT_TRUE(test::waitUntil([&] { return editor() != nullptr; }));
    d = editor();
    EXPECT_EQ(d->findChild<QLabel*>(s("dialogTitle"))->text(), s("Edit USP"));
    EXPECT_EQ(d->findChild<QPlainTextEdit*>(s("statementField"))->toPlainText(), s("Abcde"));
    EXPECT_EQ(d->findChild<QComboBox*>(s("areaField"))->currentText(), s("Teaching"));
    EXPECT_FALSE(d->findChild<QLabel*>(s("addNote")));
    test::click(d->findChild<QPushButton*>(s("cancelButton")));
    ASSERT_TRUE(test::waitUntil([&] { return editor() == nullptr; }));
    EXPECT_FALSE(screen()->isBusy());

    // The second edit changes both text and area. The wait watches the origin line, which only
    // changes once the saved area comes back.
    chooseFromMenu(id, s("editAction"));
    ASSERT_TRUE(test::waitUntil([&] { return editor() != nullptr; }));
    saveInEditor(s("Ran the regional simulation course for two years"), UspDomain::leadership);
    ASSERT_TRUE(test::waitUntil(
        [&] {
            return text(s("uspOrigin_") + id) == s("Leadership \u00B7 your own words") && !screen()->isBusy();
        },
        10000));
    EXPECT_EQ(text(s("uspStatement_") + id), s("Ran the regional simulation course for two years"));
}

TEST_F(UspScreenTest, TheTopFiveFollowsAddingDraggingKeyboardMovesAndRemoving) {
    const QStringList ids =
        seed({s("Ran the trust's sepsis audit"), s("Chief registrar for two years"),
              s("Teaches on the regional ultrasound course"), s("MRCP with distinction")});
    ASSERT_EQ(ids.size(), 4);
    const QString a = ids[0], b = ids[1], c = ids[2], d = ids[3];
    ASSERT_TRUE(openUsps());
    for (const QString& id : ids)
        EXPECT_EQ(placeOf(id), s("other"));

    // Each one added goes to the end of the ranking.
    test::click(shown<QPushButton>(s("addToTopFive_") + a));
    ASSERT_TRUE(waitForTopFive({a}));
    test::click(shown<QPushButton>(s("addToTopFive_") + b));
    ASSERT_TRUE(waitForTopFive({a, b}));
    test::click(shown<QPushButton>(s("addToTopFive_") + c));
    ASSERT_TRUE(waitForTopFive({a, b, c}));
    EXPECT_EQ(text(s("topFiveHeading")), s("Top five (3/5)"));
    EXPECT_EQ(placeOf(d), s("other"));
    EXPECT_EQ(shown<QToolButton>(s("uspRank_") + a)->text(), s("1"));
    EXPECT_EQ(shown<QToolButton>(s("uspRank_") + c)->accessibleName(), s("Position 3 of 3"));

    // The first card dropped below the last one becomes the last.
    auto* last = shown<UspCard>(s("usp_") + c);
    // Dropping 2 px above the bottom of c, the last card, puts a after it: {a,b,c} becomes
    // {b,c,a}.
    dropAt(a, last->geometry().bottom() - 2);
    EXPECT_EQ(topFive(), QStringList({b, c, a})); // shown at once, before the server answers
    ASSERT_TRUE(waitForTopFive({b, c, a}));
    EXPECT_EQ(shown<QToolButton>(s("uspRank_") + a)->text(), s("3"));

    // From the keyboard: Alt+Up on a card's handle or its menu button moves it one place.
    QTest::keyClick(shown<QToolButton>(s("uspRank_") + a), Qt::Key_Up, Qt::AltModifier);
    EXPECT_EQ(topFive(), QStringList({b, a, c}));
    ASSERT_TRUE(waitForTopFive({b, a, c}));
    QTest::keyClick(shown<QToolButton>(s("uspMenu_") + b), Qt::Key_Down, Qt::AltModifier);
    ASSERT_TRUE(waitForTopFive({a, b, c}));
    // Nothing moves past either end, and nothing is sent for it.
    const int saves = proxy.requestsTo("/rpc/set_usp_priorities");
    QTest::keyClick(shown<QToolButton>(s("uspRank_") + a), Qt::Key_Up, Qt::AltModifier);
    QTest::keyClick(shown<QToolButton>(s("uspRank_") + c), Qt::Key_Down, Qt::AltModifier);
    EXPECT_EQ(topFive(), QStringList({a, b, c}));
    EXPECT_EQ(proxy.requestsTo("/rpc/set_usp_priorities"), saves);

    // Removing the second keeps the first and third in order.
    chooseFromMenu(b, s("removeFromTopFiveAction"));
    ASSERT_TRUE(waitForTopFive({a, c}));
    EXPECT_EQ(placeOf(b), s("other"));
    EXPECT_EQ(text(s("topFiveHeading")), s("Top five (2/5)"));

    // What the page shows is what the server kept.
    QStringList stored;
    // sortAccepted puts the stored USPs in ranking order, and only ranked ones have a priority, so
    // this rebuilds the top five as the server holds it.
    for (const Usp& usp : sortAccepted(test::await(usps()->all())))
        if (usp.priority)
            stored << usp.id;
    EXPECT_EQ(stored, QStringList({a, c}));
    EXPECT_EQ(test::unnamedControls(h.page()), QStringList());
}

TEST_F(UspScreenTest, AFullTopFiveOffersNoMoreAdding) {
    const QStringList ids = seed({s("First point"), s("Second point"), s("Third point"), s("Fourth point"),
                                  s("Fifth point"), s("Sixth point")});
    ASSERT_EQ(ids.size(), 6);
    // The ranking is set through the repository before the screen opens, so the page has to load a
    // full top five.
    test::await(usps()->setTopFive(ids.mid(0, 5)));
    ASSERT_TRUE(openUsps());
    EXPECT_EQ(topFive(), ids.mid(0, 5));
    EXPECT_EQ(text(s("topFiveHeading")), s("Top five (5/5)"));
    EXPECT_EQ(placeOf(ids[5]), s("other"));
    // With five ranked, the sixth has no add button but keeps its menu.
    EXPECT_FALSE(shown(s("addToTopFive_") + ids[5]));
    EXPECT_TRUE(shown(s("uspMenu_") + ids[5]));
}

TEST_F(UspScreenTest, DeleteTakesAUspAwayWithoutAsking) {
    const QStringList ids = seed({s("Keeps this one"), s("Deletes this one")});
    ASSERT_TRUE(openUsps());
    // The dialog service's count of questions is taken before deleting and must be unchanged
    // afterwards, so no confirmation was asked.
    const int asked = dialogs().asked();
    chooseFromMenu(ids[1], s("deleteAction"));
    ASSERT_TRUE(test::waitUntil([&] { return placeOf(ids[1]).isEmpty() && !screen()->isBusy(); }, 10000));
    EXPECT_EQ(dialogs().asked(), asked);
    EXPECT_EQ(placeOf(ids[0]), s("other"));
    const QList<Usp> stored = test::await(usps()->all());
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0].id, ids[0]);
}

TEST_F(UspScreenTest, SuggestionsFromTheConfirmedProfileAreAcceptedOrDismissed) {
    ASSERT_TRUE(openUsps());
    // Nothing confirmed yet: the server says why, and no count is shown.
    test::click(shown<QPushButton>(s("suggestButton")));
    ASSERT_TRUE(test::waitUntil([&] { return h.message() == kNotConfirmed; }, 10000));
    ASSERT_TRUE(test::waitUntil([&] { return !screen()->isBusy(); }));
    EXPECT_FALSE(shown(s("suggestionsHeading")));

    confirmProfile();
    test::click(shown<QPushButton>(s("suggestButton")));
    // Right after the click, the screen is busy: both buttons are disabled and the busy bar shows
    // until the reply arrives.
    EXPECT_TRUE(screen()->isBusy());
    EXPECT_FALSE(shown<QPushButton>(s("suggestButton"))->isEnabled());
    EXPECT_FALSE(shown<QPushButton>(s("addOwnButton"))->isEnabled());
    EXPECT_TRUE(shown(s("busyBar")));
    const QRegularExpression added(s("^(\\d+) suggestions added\\.$"));
    ASSERT_TRUE(test::waitUntil([&] { return added.match(h.message()).hasMatch(); }, 15000))
        << h.message().toStdString();
    // The count is read from the message. At least two are needed, because the test accepts one
    // suggestion and dismisses another.
    const int count = added.match(h.message()).captured(1).toInt();
    ASSERT_GE(count, 2);
    ASSERT_TRUE(
        test::waitUntil([&] { return shown(s("suggestionsHeading")) && !screen()->isBusy(); }, 10000));
    EXPECT_EQ(text(s("suggestionsHeading")), s("Suggestions from your profile"));

    QList<Usp> suggested;
    for (const Usp& usp : test::await(usps()->all()))
        if (usp.status == UspStatus::suggested)
            suggested << usp;
    // The message's count must match the suggested USPs the server now stores.
    ASSERT_EQ(suggested.size(), count);
    for (const Usp& usp : suggested) {
        EXPECT_EQ(placeOf(usp.id), s("suggested"));
        // Suggestions are decided on, not edited.
        EXPECT_FALSE(shown(s("uspMenu_") + usp.id));
        EXPECT_EQ(shown<QToolButton>(s("dismiss_") + usp.id)->toolTip(), s("Not for me"));
    }
    EXPECT_EQ(test::unnamedControls(h.page()), QStringList());

    const Usp kept = suggested[0];
    const Usp dropped = suggested[1];
    // Accepting moves the card to "other" with a from-your-CV origin and offers it for the top
    // five.
    test::click(shown<QPushButton>(s("accept_") + kept.id));
    ASSERT_TRUE(
        test::waitUntil([&] { return placeOf(kept.id) == s("other") && !screen()->isBusy(); }, 10000));
    EXPECT_EQ(text(s("uspOrigin_") + kept.id), UspDomains::label(kept.domain) + s(" \u00B7 from your CV"));
    EXPECT_TRUE(shown(s("addToTopFive_") + kept.id));
    h.shoot(s("usps"));

    // Dismissing deletes the USP on the server, not just from the page.
    test::click(shown<QToolButton>(s("dismiss_") + dropped.id));
    ASSERT_TRUE(test::waitUntil([&] { return placeOf(dropped.id).isEmpty() && !screen()->isBusy(); }, 10000));
    for (const Usp& usp : test::await(usps()->all()))
        EXPECT_NE(usp.id, dropped.id);

    // Asking again finds nothing new: the decided ones are not suggested twice.
    test::click(shown<QPushButton>(s("suggestButton")));
    ASSERT_TRUE(test::waitUntil(
        [&] {
            return h.message() == s("No new suggestions from your confirmed profile.") && !screen()->isBusy();
        },
        15000))
        << h.message().toStdString();
}

TEST_F(UspScreenTest, AFailedChangeIsShownAndTheListStaysAsLoaded) {
    const QStringList ids = seed({s("Ran the trust's sepsis audit"), s("Chief registrar for two years")});
    test::await(usps()->setTopFive({ids[0], ids[1]}));
    ASSERT_TRUE(openUsps());
    ASSERT_EQ(topFive(), ids);
    // From here, every priority save gets a 503. The drop below still reorders the list at once,
    // before the failure comes back.
    proxy.fail("/rpc/set_usp_priorities", 503, R"({"message":"unavailable"})");
    dropAt(ids[0], shown<UspCard>(s("usp_") + ids[1])->geometry().bottom() - 2);
    ASSERT_TRUE(test::waitUntil([&] { return !h.message().isEmpty() && !screen()->isBusy(); }, 10000));
    // The moved card goes back: the ranking shown is the one the server holds.
    EXPECT_EQ(topFive(), ids);
    EXPECT_TRUE(shown<QPushButton>(s("suggestButton"))->isEnabled());
}

TEST_F(UspScreenTest, AListThatCannotBeReadSaysSo) {
    // Reading the list gets a 500, so the screen shows only the load-failure label, with neither
    // the heading nor the suggest button.
    proxy.fail("/rest/v1/candidate_usps", 500, R"({"message":"broken"})");
    ASSERT_TRUE(openUsps());
    EXPECT_EQ(text(s("uspLoadFailed")), s("Could not load your USPs."));
    EXPECT_FALSE(shown(s("suggestButton")));
    EXPECT_FALSE(shown(s("topFiveHeading")));
}

} // namespace
