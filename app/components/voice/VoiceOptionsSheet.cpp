/*
 * Builds the voice options sheet and keeps the candidate's edits in a working copy of the
 * preferences, m_p, which only Save copies into the shared result that showVoiceOptions reads once
 * the dialog finishes. The accent, speed and read-aloud rows exist only when accents were given,
 * and the thinking time, country and download rows only when an engine was given; otherwise their
 * widget pointers stay null. Country labels, the download row and the about text all derive from
 * m_p.speechLocale and the on-device statuses, and updateModel redraws them after a choice or a
 * finished download. Downloads run as detached coroutines that report back only while the sheet
 * exists and has not finished.
 */
#include "components/voice/VoiceOptionsSheet.h"

#include "components/voice/VoiceText.h"
#include "core/theme/DialogService.h"
#include "core/theme/Spinner.h"
#include "core/theme/Widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace {
// Speed slider bounds in tenths of the normal rate: 7 to 13 means 0.7× to 1.3×, matching the clamp
// applied to the stored rate before it sets the slider.
constexpr int kSlowestTenths = 7;
constexpr int kFastestTenths = 13;
// Thinking time choices in seconds; 0 is shown as None.
const int kThinkingTimes[] = {0, 15, 30, 60};

QString previewText() {
    return QStringLiteral("This is how the interviewer will sound.");
}

// The combo box gets the caption text as its accessible name because the visible caption is a
// separate label.
QComboBox* dropDown(const QString& objectName, const QString& label, QWidget* parent) {
    auto* combo = new QComboBox(parent);
    combo->setObjectName(objectName);
    combo->setAccessibleName(label);
    return combo;
}
} // namespace

VoiceOptionsSheet::VoiceOptionsSheet(VoiceOptionsRequest request, QWidget* parent)
    : VoiceSheet(QStringLiteral("voiceOptionsSheet"), QStringLiteral("Voice options"), parent),
      m_in(std::move(request)), m_p(m_in.prefs), m_onDevice(m_in.statuses),
      m_result(std::make_shared<std::optional<VoicePrefs>>()) {
    QVBoxLayout* rows = column();

    // With no installed accents there is nothing to choose or preview, so the accent, speed,
    // preview and read-aloud controls are skipped and their pointers stay null.
    if (!m_in.accents.isEmpty()) {
        const QString accentLabel = QStringLiteral("Interviewer accent");
        auto* accentCaption =
            Widgets::label(accentLabel, QStringLiteral("small"), QStringLiteral("accentLabel"), this);
        m_accent = dropDown(QStringLiteral("accentChoice"), accentLabel, this);
        // Falls back to the first accent when no accent id matches the stored one, so the combo
        // never starts with nothing selected.
        int current = 0;
        for (int i = 0; i < m_in.accents.size(); ++i) {
            m_accent->addItem(m_in.accents[i].name, m_in.accents[i].id);
            if (m_in.accents[i].id == m_p.accent)
                current = i;
        }
        m_accent->setCurrentIndex(current);
        accentCaption->setBuddy(m_accent);
        // activated fires only on the candidate's choice, not on the setCurrentIndex above, so the
        // stored accent changes only when one is picked; updateSpeed then refreshes the preview
        // button's enabled state.
        connect(m_accent, &QComboBox::activated, this, [this](int index) {
            m_p.accent = m_accent->itemData(index).toString();
            updateSpeed();
        });
        rows->addWidget(accentCaption);
        rows->addWidget(m_accent);

        auto* speedRow = new QHBoxLayout;
        auto* speedCaption = Widgets::label(QStringLiteral("Speed"), QStringLiteral("body"),
                                            QStringLiteral("speedLabel"), this);
        m_speed = new QSlider(Qt::Horizontal, this);
        m_speed->setObjectName(QStringLiteral("speedSlider"));
        m_speed->setAccessibleName(QStringLiteral("Interviewer speed"));
        m_speed->setRange(kSlowestTenths, kFastestTenths);
        m_speed->setSingleStep(1);
        m_speed->setPageStep(1);
        m_speed->setTickPosition(QSlider::TicksBelow);
        m_speed->setTickInterval(1);
        // Set before valueChanged is connected, so the stored rate is not overwritten by its
        // display value; e.g. 1.04 gives 10.4 tenths, shown as 10, and 2.0 is clamped to 13, while
        // m_p.rate keeps its stored value until the slider moves.
        m_speed->setValue(int(std::lround(std::clamp(m_p.rate, 0.7, 1.3) * 10)));
        speedCaption->setBuddy(m_speed);
        m_speedValue = Widgets::label(QString(), QStringLiteral("body"), QStringLiteral("speedValue"), this);
        m_speedValue->setMinimumWidth(56);
        m_preview =
            Widgets::button(QStringLiteral("previewVoiceButton"), QString(), Widgets::ButtonRole::Text, this);
        m_preview->setIcon(style()->standardIcon(QStyle::SP_MediaVolume));
        m_preview->setAccessibleName(QStringLiteral("Hear this voice"));
        m_preview->setToolTip(QStringLiteral("Hear this voice"));
        speedRow->addWidget(speedCaption);
        speedRow->addWidget(m_speed, 1);
        speedRow->addWidget(m_speedValue);
        speedRow->addWidget(m_preview);
        rows->addLayout(speedRow);
        // Each step rewrites the rate as tenths / 10.0, so position 12 stores 1.2.
        connect(m_speed, &QSlider::valueChanged, this, [this](int tenths) {
            m_p.rate = tenths / 10.0;
            updateSpeed();
        });
        // Also skips when no preview action was given; the combo index can index m_in.accents
        // because items were added in that order.
        connect(m_preview, &QPushButton::clicked, this, [this] {
            if (!m_accent || m_accent->currentIndex() < 0 || !m_in.preview)
                return;
            m_in.preview(m_in.accents[m_accent->currentIndex()], m_p.rate, previewText());
        });

        auto* readAloud = new QCheckBox(QStringLiteral("Read questions aloud when typing"), this);
        readAloud->setObjectName(QStringLiteral("readAloudSwitch"));
        readAloud->setAccessibleName(readAloud->text());
        readAloud->setChecked(m_p.readAloud);
        connect(readAloud, &QCheckBox::toggled, this, [this](bool on) { m_p.readAloud = on; });
        rows->addWidget(readAloud);
        // Run by hand because no valueChanged or activated signal fires during setup, so the speed
        // label and preview state start filled.
        updateSpeed();
    } else {
        rows->addWidget(Widgets::label(QStringLiteral("No interviewer voices are installed on this device."),
                                       QStringLiteral("body"), QStringLiteral("noVoicesText"), this));
    }

    // Thinking time, speech country and model download only matter when speech can become text
    // here, so without an engine these rows and their pointers are absent.
    if (m_in.engine) {
        const QString thinkLabel = QStringLiteral("Thinking time before speaking");
        auto* thinkCaption =
            Widgets::label(thinkLabel, QStringLiteral("small"), QStringLiteral("thinkingTimeLabel"), this);
        auto* think = dropDown(QStringLiteral("thinkingTimeChoice"), thinkLabel, this);
        for (int seconds : kThinkingTimes) {
            think->addItem(seconds == 0 ? QStringLiteral("None")
                                        : QString::number(seconds) + QStringLiteral(" seconds"),
                           seconds);
            // If no choice equals the stored seconds, the combo shows its first item, None, while
            // m_p.thinkSeconds keeps the stored value until a choice is activated.
            if (seconds == m_p.thinkSeconds)
                think->setCurrentIndex(think->count() - 1);
        }
        thinkCaption->setBuddy(think);
        connect(think, &QComboBox::activated, this,
                [this, think](int index) { m_p.thinkSeconds = think->itemData(index).toInt(); });
        rows->addWidget(thinkCaption);
        rows->addWidget(think);

        const QString countryText = QStringLiteral("Your accent, for speech to text");
        auto* countryCaption =
            Widgets::label(countryText, QStringLiteral("small"), QStringLiteral("countryLabel"), this);
        m_country = new QLineEdit(this);
        m_country->setObjectName(QStringLiteral("countryField"));
        m_country->setAccessibleName(countryText);
        m_country->setPlaceholderText(countryText);
        // The field shows a label, not the key; the key lives in m_p.speechLocale and in each list
        // item's UserRole data.
        m_country->setText(countryLabel(m_p.speechLocale));
        // eventFilter opens the country list when the field gains focus and steers the list from
        // the keyboard.
        m_country->installEventFilter(this);
        countryCaption->setBuddy(m_country);
        m_countries = new QListWidget(this);
        m_countries->setObjectName(QStringLiteral("countryList"));
        m_countries->setAccessibleName(countryText);
        m_countries->setFixedHeight(320);
        // NoFocus keeps focus in the line edit, so typing and the arrow keys handled by
        // eventFilter keep working while the list is open.
        m_countries->setFocusPolicy(Qt::NoFocus);
        m_countries->hide();
        connect(m_countries, &QListWidget::itemClicked, this,
                [this](QListWidgetItem* item) { chooseCountry(item->data(Qt::UserRole).toString()); });
        // textEdited fires only for typing, not for setText, so relabelling the field after a
        // choice does not reopen the list.
        connect(m_country, &QLineEdit::textEdited, this, [this](const QString& text) {
            m_countries->show();
            filterCountries(text);
        });
        rows->addWidget(countryCaption);
        rows->addWidget(m_country);
        rows->addWidget(m_countries);

        m_downloadRow = new QWidget(this);
        m_downloadRow->setObjectName(QStringLiteral("modelDownloadRow"));
        auto* downloadRows = new QVBoxLayout(m_downloadRow);
        downloadRows->setContentsMargins(0, 0, 0, 0);
        m_downloadRunning = new QWidget(m_downloadRow);
        auto* running = new QHBoxLayout(m_downloadRunning);
        running->setContentsMargins(0, 0, 0, 0);
        running->addWidget(new Spinner(18, m_downloadRunning));
        m_downloadProgress = Widgets::label(QString(), QStringLiteral("small"),
                                            QStringLiteral("modelDownloadProgress"), m_downloadRunning);
        running->addWidget(m_downloadProgress, 1);
        downloadRows->addWidget(m_downloadRunning);
        m_downloadFailed =
            Widgets::label(QStringLiteral("The download did not finish."), QStringLiteral("error"),
                           QStringLiteral("modelDownloadFailed"), m_downloadRow);
        downloadRows->addWidget(m_downloadFailed);
        m_downloadButton = Widgets::button(QStringLiteral("modelDownloadButton"), QString(),
                                           Widgets::ButtonRole::Outlined, m_downloadRow);
        m_downloadButton->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
        downloadRows->addWidget(m_downloadButton, 0, Qt::AlignLeft);
        // The model is looked up at click time from the current country, so the button downloads
        // the model for what is chosen now.
        connect(m_downloadButton, &QPushButton::clicked, this,
                [this] { startDownload(modelFor(m_p.speechLocale)); });
        rows->addWidget(m_downloadRow);
    }

    auto* aboutToggle =
        Widgets::button(QStringLiteral("aboutVoiceToggle"), QStringLiteral("About voice practice"),
                        Widgets::ButtonRole::Text, this);
    aboutToggle->setCheckable(true);
    m_about = Widgets::label(QString(), QStringLiteral("small"), QStringLiteral("aboutVoiceText"), this);
    m_about->hide();
    // The about text stays hidden until the toggle is checked; updateModel keeps its content
    // current.
    connect(aboutToggle, &QPushButton::toggled, m_about, &QWidget::setVisible);
    rows->addWidget(aboutToggle, 0, Qt::AlignLeft);
    rows->addWidget(m_about);

    if (m_in.hasConsent) {
        auto* withdraw = Widgets::button(QStringLiteral("withdrawVoiceButton"),
                                         QStringLiteral("Withdraw consent to answer by voice"),
                                         Widgets::ButtonRole::Text, this);
        // reject runs before the action, so the sheet has already finished and m_closed is set by
        // the time the action runs.
        connect(withdraw, &QPushButton::clicked, this, [this] {
            // Copied first: the action may close whatever opened this sheet.
            const std::function<void()> action = m_in.withdraw;
            reject();
            if (action)
                action();
        });
        rows->addWidget(withdraw, 0, Qt::AlignLeft);
    }

    auto* save = Widgets::button(QStringLiteral("saveVoiceOptionsButton"), QStringLiteral("Save"),
                                 Widgets::ButtonRole::Filled, this);
    save->setDefault(true);
    // The working copy is written into the shared result before accept, so showVoiceOptions finds
    // it filled when the run completes.
    connect(save, &QPushButton::clicked, this, [this] {
        *m_result = m_p;
        accept();
    });
    rows->addWidget(save);

    // Set on every outcome so a download that completes later leaves the sheet's widgets alone.
    connect(this, &QDialog::finished, this, [this] { m_closed = true; });
    // Fills the about text and download row for the starting country; updateModel handles the
    // no-engine case itself.
    updateModel();
}

// The tags usable for speech: the given supported set plus every on-device model whose status is
// available. With no supported set it returns none, and available models are not added.
std::optional<QSet<QString>> VoiceOptionsSheet::supported() const {
    if (!m_in.supported)
        return std::nullopt;
    QSet<QString> tags = *m_in.supported;
    if (m_onDevice)
        for (auto it = m_onDevice->cbegin(); it != m_onDevice->cend(); ++it)
            if (it.value() == OnDeviceStatus::available)
                tags.insert(it.key());
    return tags;
}

// Maps a country key to its speech model tag; a finished download can change the answer because it
// adds an available tag to supported().
QString VoiceOptionsSheet::modelFor(const QString& key) const {
    return speechModelFor(key, supported());
}

// Offers a download only with a download action and a known status of downloadable or downloading;
// available or unknown tags hide the row.
bool VoiceOptionsSheet::canDownload(const QString& tag) const {
    if (!m_in.download || !m_onDevice || !m_onDevice->contains(tag))
        return false;
    const OnDeviceStatus status = m_onDevice->value(tag);
    return status == OnDeviceStatus::downloadable || status == OnDeviceStatus::downloading;
}

QString VoiceOptionsSheet::countryLabel(const QString& key) const {
    // An unknown model counts as downloadable here, so only a model known to be available earns
    // the on-computer mark.
    const bool onComputer = m_onDevice && m_onDevice->value(modelFor(key), OnDeviceStatus::downloadable) ==
                                              OnDeviceStatus::available;
    return VoiceText::countryItem(key, onComputer);
}

QStringList VoiceOptionsSheet::shownCountries() const {
    QStringList keys;
    if (m_countries)
        for (int i = 0; i < m_countries->count(); ++i)
            keys << m_countries->item(i)->data(Qt::UserRole).toString();
    return keys;
}

std::optional<QString> VoiceOptionsSheet::highlightedCountry() const {
    if (!m_countries || !m_countries->currentItem())
        return std::nullopt;
    return m_countries->currentItem()->data(Qt::UserRole).toString();
}

// Rebuilds the list for the typed text and highlights the entry whose label equals the text
// exactly, else the first entry; blank text or no matches leave nothing highlighted, so Return
// then chooses nothing.
void VoiceOptionsSheet::filterCountries(const QString& text) {
    m_countries->clear();
    std::optional<int> exact;
    for (const QString& key : searchSpeechCountries(text)) {
        auto* item = new QListWidgetItem(countryLabel(key), m_countries);
        item->setData(Qt::UserRole, key);
        // Only the first exact match is kept, and it is compared with the full label, including
        // any on-computer suffix.
        if (!exact && item->text() == text)
            exact = m_countries->count() - 1;
    }
    if (text.trimmed().isEmpty() || m_countries->count() == 0)
        m_countries->setCurrentRow(-1);
    else
        m_countries->setCurrentRow(exact.value_or(0));
    if (m_countries->currentItem())
        m_countries->scrollToItem(m_countries->currentItem());
}

// Focus moves past the field so the FocusIn handler, which reopens the full list, runs only when
// the candidate comes back to it.
void VoiceOptionsSheet::chooseCountry(const QString& key) {
    m_p.speechLocale = key;
    m_country->setText(countryLabel(key));
    m_countries->hide();
    if (m_country->hasFocus())
        focusNextChild();
    // Redraws the download row and about text for the newly chosen country's model.
    updateModel();
}

bool VoiceOptionsSheet::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_country) {
        if (event->type() == QEvent::FocusIn) {
            // Queued: a click that gave the focus would otherwise place the cursor over the selection.
            QMetaObject::invokeMethod(m_country, &QLineEdit::selectAll, Qt::QueuedConnection);
            filterCountries(QString());
            m_countries->show();
        } else if (event->type() == QEvent::KeyPress && m_countries->isVisible()) {
            auto* key = static_cast<QKeyEvent*>(event);
            const int row = m_countries->currentRow();
            switch (key->key()) {
            case Qt::Key_Down:
                // Clamped at both ends: with nothing highlighted (row -1) Down goes to row 0, and
                // Up from row 0 stays at 0.
                m_countries->setCurrentRow(qMin(row + 1, m_countries->count() - 1));
                return true;
            case Qt::Key_Up:
                m_countries->setCurrentRow(qMax(row - 1, 0));
                return true;
            case Qt::Key_Return:
            case Qt::Key_Enter:
                // Return is consumed even with nothing highlighted, so it never presses the
                // default Save button while the list is open.
                if (m_countries->currentItem())
                    chooseCountry(m_countries->currentItem()->data(Qt::UserRole).toString());
                return true;
            case Qt::Key_Escape:
                // The first Escape closes the list; the next one the sheet.
                m_countries->hide();
                // Drops the typed text and restores the label of the country already chosen.
                m_country->setText(countryLabel(m_p.speechLocale));
                return true;
            default:
                break;
            }
        }
    }
    // Anything not consumed above goes on to the base class's filter.
    return VoiceSheet::eventFilter(watched, event);
}

// Called only when the accent rows exist, because m_speedValue, m_speed and m_preview are created
// with them.
void VoiceOptionsSheet::updateSpeed() {
    const QString label = VoiceText::speedLabel(m_p.rate);
    Widgets::setLabelText(m_speedValue, label);
    m_speed->setAccessibleDescription(VoiceText::speedSpoken(m_p.rate));
    m_preview->setEnabled(m_accent && m_accent->currentIndex() >= 0);
}

void VoiceOptionsSheet::updateModel() {
    // Without an engine the model is empty, and the download row does not exist anyway.
    const QString model = m_in.engine ? modelFor(m_p.speechLocale) : QString();
    if (m_downloadRow) {
        const bool offered = canDownload(model);
        m_downloadRow->setVisible(offered);
        const QString name = speechModelName(model);
        // While this model downloads, the spinner and progress text replace the button and any
        // earlier failure note.
        const bool inFlight = m_inFlight.contains(model);
        m_downloadRunning->setVisible(inFlight);
        Widgets::setLabelText(m_downloadProgress,
                              QStringLiteral("Downloading ") + name + QStringLiteral(" for this computer"));
        // The failure note shows only for a model whose last attempt failed and that is not being
        // retried.
        m_downloadFailed->setVisible(!inFlight && m_failed.contains(model));
        m_downloadButton->setVisible(!inFlight);
        Widgets::setButtonText(m_downloadButton, QStringLiteral("Download ") + name +
                                                     QStringLiteral(" for this computer (") +
                                                     VoiceText::downloadSize() + QStringLiteral(")"));
    }
    // Rebuilt on each call so it names the model now used for the chosen country.
    Widgets::setLabelText(m_about,
                          VoiceText::aboutVoicePractice(m_in.engine, m_p.speechLocale,
                                                        speechModelFor(m_p.speechLocale, supported()),
                                                        m_in.statuses.has_value()));
}

// A second request for a tag already downloading is ignored. The tag enters the in-flight set and
// leaves the failed set before the redraw, so the row switches to progress at once.
void VoiceOptionsSheet::startDownload(const QString& tag) {
    if (!m_in.download || m_inFlight.contains(tag))
        return;
    m_inFlight.insert(tag);
    m_failed.remove(tag);
    updateModel();
    Widgets::announce(m_downloadProgress);
    // The returned task is not awaited; the coroutine holds its own copies of the action and tag,
    // and the QPointer tells it whether the sheet still exists when the wait ends.
    runDownload(QPointer<VoiceOptionsSheet>(this), m_in.download, tag);
}

// An exception from the download counts as failure. The outcome is dropped when the sheet has been
// deleted or has finished, since its widgets may be gone or no longer shown.
QCoro::Task<void> VoiceOptionsSheet::runDownload(QPointer<VoiceOptionsSheet> self, ModelDownload download,
                                                 QString tag) {
    bool ok = false;
    try {
        ok = co_await download(tag);
    } catch (...) {
        ok = false;
    }
    if (self && !self->m_closed)
        self->downloadFinished(tag, ok);
}

// A success marks the tag available in the local statuses, which changes supported(), the country
// labels and whether a download is offered; the field and any open list are relabelled so the
// on-computer mark appears.
void VoiceOptionsSheet::downloadFinished(const QString& tag, bool ok) {
    m_inFlight.remove(tag);
    if (ok) {
        if (m_onDevice)
            (*m_onDevice)[tag] = OnDeviceStatus::available;
        m_country->setText(countryLabel(m_p.speechLocale));
        if (m_countries->isVisible())
            filterCountries(m_country->text());
    } else {
        m_failed.insert(tag);
    }
    updateModel();
    // Announced after updateModel has made the failure note visible.
    if (!ok)
        Widgets::announce(m_downloadFailed);
}

// Keeps a copy of the starting preferences and its own reference to the result, which stays
// readable after the dialog has finished. Accepted without Save yields the starting preferences;
// any other code yields none.
QCoro::Task<std::optional<VoicePrefs>>
showVoiceOptions(std::shared_ptr<DialogService> dialogs, QWidget* parent, QList<Accent> accents,
                 bool hasConsent, std::optional<SpeechEngine> engine,
                 std::optional<OnDeviceStatuses> statuses, ModelDownload download,
                 std::function<void(const Accent&, double, const QString&)> preview,
                 std::function<void()> withdraw, VoicePrefs prefs, std::optional<QSet<QString>> supported) {
    const VoicePrefs unchanged = prefs;
    auto* sheet = new VoiceOptionsSheet(VoiceOptionsRequest{std::move(prefs), std::move(accents), hasConsent,
                                                            std::move(engine), std::move(supported),
                                                            std::move(statuses), std::move(download),
                                                            std::move(preview), std::move(withdraw)},
                                        parent);
    const std::shared_ptr<const std::optional<VoicePrefs>> result = sheet->result();
    const int code = co_await dialogs->run(sheet);
    if (code != QDialog::Accepted)
        co_return std::nullopt;
    if (result->has_value())
        co_return std::optional<VoicePrefs>(**result);
    co_return std::optional<VoicePrefs>(unchanged);
}
