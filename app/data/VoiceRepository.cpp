/*
 * Keeps a per-user queue of voice-consent withdrawals, stores it as compact JSON in the secure
 * store, and sends it to the record_consent procedure. Each public method hands the shared State
 * to a free coroutine, so steps already running keep the client and the queue alive after the
 * repository is gone. restore reads the stored queue once, keep writes it back without empty
 * entries, and Link objects chain sends and writes so that each starts only after the previous one
 * finished. Loads hide queued withdrawals from the consent the server reports.
 */
#include "data/VoiceRepository.h"

#include "backend/BackendClient.h"
#include "core/async/Clock.h"
#include "data/BackendFailure.h"
#include "data/SecureWithdrawalStore.h"
#include "domain/common/JsonRead.h"

#include <QCoroSignal>
#include <QJsonDocument>
#include <QMap>
#include <QObject>
#include <QStringList>
#include <array>
#include <chrono>

using namespace std::chrono_literals;

namespace withdrawals {

// One step of a chain of steps that must not overlap: the next one waits until this one finished.
class Link final : public QObject {
    Q_OBJECT
  public:
    // Stays true after done() fired, so after() returns at once for a finished link. A waiter that
    // subscribed after the emission would otherwise wait forever.
    bool finished = false;
    void finish() {
        finished = true;
        Q_EMIT done();
    }
  Q_SIGNALS:
    void done();
};

// One user's withdrawals the server has not accepted yet. While `voice` is set `cloud` stays
// empty: withdrawing the recording consent ends every cloud consent with it.
struct Unsaved {
    bool voice = false;
    QMap<QString, SpeechEngine> cloud; // provider key -> the engine the withdrawal is reported with
    // keep() drops users whose entry is empty, and sendNow does nothing for them.
    bool empty() const { return !voice && cloud.isEmpty(); }
};

} // namespace withdrawals

using withdrawals::Link;
using withdrawals::Unsaved;

struct VoiceRepository::State {
    std::shared_ptr<BackendClient> client;
    std::unique_ptr<SecureWithdrawalStore> store;
    // The retry delay is skipped once closed is set, so the clock is not used after the repository
    // is gone.
    Clock* clock = nullptr;
    // Set when the repository goes: the store and the clock belong to the app and go with it, while
    // a send under way may still hold this state.
    bool closed = false;
    // Keyed by user, so withdrawals go out only under their own user's session. operator[] creates
    // entries and keep() prunes the empty ones.
    QMap<QString, Unsaved> pending; // user id -> what waits for the server
    // restored and restoring make restore() read the store at most once. restoring is set only
    // while that read runs.
    bool restored = false;
    std::shared_ptr<Link> restoring;
    // Tails of the send chain and the write chain. Each new step waits on the tail and replaces
    // it. On finishing, a step clears the tail only if nothing newer took its place.
    std::shared_ptr<Link> lastSend;
    std::shared_ptr<Link> lastKeep;
};

namespace {

using StatePtr = std::shared_ptr<VoiceRepository::State>;

const QString kVoice = QStringLiteral("voice");
const QString kCloud = QStringLiteral("cloud");

std::optional<QString> signedInUser(const BackendClient& client) {
    const std::optional<Session>& session = client.currentSession();
    if (!session || session->userId().isEmpty())
        return std::nullopt;
    return session->userId();
}

// Returns at once for no link or a finished one; otherwise it suspends until done().
QCoro::Task<void> after(std::shared_ptr<Link> previous) {
    if (previous && !previous->finished)
        co_await qCoro(previous.get(), &Link::done);
}

// Merges what an earlier run kept into the queue. Anything malformed is left out: an engine that
// is unknown or another provider's becomes the provider's own engine, an unknown provider goes.
void readKept(QMap<QString, Unsaved>& pending, const std::optional<QString>& text) {
    if (!text)
        return;
    const QJsonDocument document = QJsonDocument::fromJson(text->toUtf8());
    if (!document.isObject())
        return;
    const QJsonObject users = document.object();
    for (auto user = users.begin(); user != users.end(); ++user) {
        if (!user.value().isObject())
            continue;
        const QJsonObject kept = user.value().toObject();
        // operator[] creates an entry even when nothing valid follows, and keep() later drops it
        // while it stays empty.
        Unsaved& entry = pending[user.key()];
        // Only a JSON true counts. It also clears cloud entries already merged, so cloud stays
        // empty while voice is set.
        if (kept.value(kVoice) == QJsonValue(true)) {
            entry.voice = true;
            entry.cloud.clear();
            continue;
        }
        if (entry.voice)
            continue;
        const QJsonObject cloud = kept.value(kCloud).toObject();
        for (auto item = cloud.begin(); item != cloud.end(); ++item) {
            const QString provider = item.key();
            if (entry.cloud.contains(provider))
                continue;
            std::optional<SpeechEngine> engine =
                item.value().isString() ? SpeechEngine::byId(item.value().toString()) : std::nullopt;
            // Example: provider p stored with the id of provider q's engine, or with an id that
            // byId does not know, falls back to forProvider(p). If that gives nothing, or another
            // provider's engine, p is dropped.
            if (!engine || engine->provider() != provider)
                engine = SpeechEngine::forProvider(provider);
            if (engine && engine->provider() == provider)
                entry.cloud.insert(provider, *engine);
        }
    }
}

// Writes the shape that readKept reads: per user id, a boolean voice and a cloud object mapping
// each provider to its engine id.
QString keptText(const QMap<QString, Unsaved>& pending) {
    QJsonObject users;
    for (auto user = pending.begin(); user != pending.end(); ++user) {
        QJsonObject cloud;
        for (auto item = user->cloud.begin(); item != user->cloud.end(); ++item)
            cloud.insert(item.key(), item->id);
        QJsonObject entry;
        entry.insert(kVoice, user->voice);
        entry.insert(kCloud, cloud);
        users.insert(user.key(), entry);
    }
    return QString::fromUtf8(QJsonDocument(users).toJson(QJsonDocument::Compact));
}

// Reads the kept queue once per run; callers that come while it is read wait for it.
QCoro::Task<void> restore(StatePtr s) {
    if (s->restored)
        co_return;
    if (s->restoring) {
        // A caller arriving during the read waits for the first caller's link instead of reading
        // again.
        co_await after(s->restoring);
        co_return;
    }
    auto link = std::make_shared<Link>();
    s->restoring = link;
    std::optional<QString> text;
    try {
        // After the repository is gone the store is not touched, so the queue merges nothing.
        if (!s->closed)
            text = co_await s->store->read();
    } catch (...) {
        // Without the store the queue still works in memory for this run.
    }
    // Runs even when the read threw. restored is set before finish(), so waiters resume with the
    // merged queue in place.
    readKept(s->pending, text);
    s->restored = true;
    s->restoring.reset();
    link->finish();
}

// Writes the queue as it is now. Writes take turns, so the last one written is the newest queue.
QCoro::Task<void> keep(StatePtr s) {
    // The old tail is taken and this link installed before the first await, so keeps write in the
    // order they were called.
    std::shared_ptr<Link> previous = s->lastKeep;
    auto link = std::make_shared<Link>();
    s->lastKeep = link;
    co_await after(previous);
    // Pruning waits for this step's turn, so the text includes every change made while it waited.
    for (auto it = s->pending.begin(); it != s->pending.end();)
        it = it->empty() ? s->pending.erase(it) : std::next(it);
    std::optional<QString> text;
    if (!s->pending.isEmpty())
        text = keptText(s->pending);
    try {
        if (!s->closed)
            co_await s->store->write(text);
    } catch (...) {
        // The queue in memory is still sent during this run.
    }
    // Cleared only if no later keep replaced it, so a newer tail stays in place.
    if (s->lastKeep == link)
        s->lastKeep.reset();
    link->finish();
}

QCoro::Task<VoiceConsent> readRecorded(QCoro::Task<QJsonValue> request) {
    const QJsonValue reply = co_await std::move(request);
    if (!reply.isObject())
        throw ReadError(QStringLiteral("the consent reply is not an object"));
    const QJsonObject recorded = reply.toObject();
    co_return VoiceConsent::from(recorded.value(QStringLiteral("cloud_speech")), recorded.value(kVoice));
}

QCoro::Task<VoiceConsent> record(const StatePtr& s, bool granted, const QString& purpose,
                                 const QString& version, const std::optional<SpeechEngine>& engine) {
    QJsonObject params;
    params.insert(QStringLiteral("p_purpose"), purpose);
    params.insert(QStringLiteral("p_granted"), granted);
    params.insert(QStringLiteral("p_version"), version);
    params.insert(QStringLiteral("p_platform"), QStringLiteral("web"));
    params.insert(QStringLiteral("p_engine"), engine ? QJsonValue(engine->id) : QJsonValue(QJsonValue::Null));
    return guarded(readRecorded(s->client->rpc(QStringLiteral("record_consent"), std::move(params))));
}

// One pass over `user`'s queue; each part the server accepts leaves the queue at once. Stops, with
// the rest still queued, as soon as someone else is signed in: their token must never carry
// this user's withdrawals.
QCoro::Task<void> sendEntry(StatePtr s, QString user) {
    // Checked before the voice step and before each provider, so a change of user stops the pass
    // partway, with the rest still queued.
    const auto stillSignedIn = [&] { return signedInUser(*s->client) == user; };
    if (!stillSignedIn())
        co_return;
    if (s->pending.value(user).voice) {
        co_await record(s, false, VoiceConsent::recordingPurpose(), VoiceConsent::currentRecordingVersion(),
                        std::nullopt);
        // Looked up again after the await, because the queue may have changed or lost this user
        // meanwhile.
        const auto accepted = s->pending.find(user);
        if (accepted != s->pending.end()) {
            accepted->voice = false;
            accepted->cloud.clear();
        }
    }
    // Keys are copied so that removals during the awaits do not disturb the loop. A provider no
    // longer queued when its turn comes is skipped.
    const QStringList providers = s->pending.value(user).cloud.keys();
    for (const QString& provider : providers) {
        if (!stillSignedIn())
            co_return;
        const auto queued = s->pending.find(user);
        if (queued == s->pending.end() || !queued->cloud.contains(provider))
            continue;
        const SpeechEngine engine = queued->cloud.value(provider);
        co_await record(s, false, VoiceConsent::cloudPurpose(), VoiceConsent::currentCloudVersion(), engine);
        const auto accepted = s->pending.find(user);
        if (accepted != s->pending.end())
            accepted->cloud.remove(provider);
    }
}

QCoro::Task<void> sendNow(StatePtr s, bool retry) {
    // With retry, each network failure waits 1, 3 and then 8 s, so there are at most four passes.
    // Example: failures on passes 1 to 3 cost 12 s of waiting, and a network failure on pass 4 is
    // raised.
    static constexpr std::array kWaits{1s, 3s, 8s};
    co_await restore(s);
    const std::optional<QString> user = signedInUser(*s->client);
    if (!user || s->pending.value(*user).empty())
        co_return;
    std::size_t retries = 0;
    std::optional<AppFailure> failure;
    for (;;) {
        std::optional<std::chrono::seconds> wait;
        try {
            // Each pass starts over from what is still queued, since accepted parts already left
            // the queue.
            co_await sendEntry(s, *user);
        } catch (const AppFailure& f) {
            if (f.kind() == AppFailure::Kind::Network && retry && retries < kWaits.size())
                wait = kWaits[retries++];
            else
                failure = f;
        } catch (...) {
            failure = AppFailure::from(std::current_exception());
        }
        // Once the repository is gone whatever is still queued waits in the store for the next run.
        if (!wait || s->closed)
            break;
        co_await s->clock->delay(*wait);
    }
    // Runs whether or not sending failed, so accepted parts also leave the store. Any failure is
    // raised only after this write.
    co_await keep(s);
    if (failure)
        failure->raise();
}

QCoro::Task<void> sendInTurn(StatePtr s, bool retry) {
    std::shared_ptr<Link> previous = s->lastSend;
    auto link = std::make_shared<Link>();
    s->lastSend = link;
    co_await after(previous);
    std::optional<AppFailure> failure;
    try {
        co_await sendNow(s, retry);
    } catch (const AppFailure& f) {
        failure = f;
    } catch (...) {
        failure = AppFailure::from(std::current_exception());
    }
    if (s->lastSend == link)
        s->lastSend.reset();
    // Finished before the failure is raised, so a failed send never blocks the sends waiting
    // behind it.
    link->finish();
    if (failure)
        failure->raise();
}

QCoro::Task<VoiceSettings> readSettings(QCoro::Task<std::optional<QJsonObject>> request) {
    const std::optional<QJsonObject> row = co_await std::move(request);
    VoiceSettings settings;
    if (row) {
        settings.consent = VoiceConsent::from(row->value(QStringLiteral("consent_cloud_speech")),
                                              row->value(QStringLiteral("consent_recording_version")));
        const QJsonValue prefs = row->value(QStringLiteral("voice_prefs"));
        settings.prefs =
            VoicePrefs::fromJson(prefs.isObject() ? std::optional(prefs.toObject()) : std::nullopt);
    }
    co_return settings;
}

QCoro::Task<VoiceSettings> loadSettings(StatePtr s) {
    const std::optional<QString> user = signedInUser(*s->client);
    if (!user)
        co_return VoiceSettings{};
    try {
        // No retry here, so a load is never held up by the 1, 3 and 8 second waits.
        co_await sendInTurn(s, false);
    } catch (...) {
        // What could not be sent stays queued and is masked below.
    }
    // Loads the queue even when that send failed before reading it; once restored it returns at
    // once.
    co_await restore(s);
    QueryBuilder query = s->client->from(QStringLiteral("profiles"));
    query.select(QStringLiteral("voice_prefs,consent_recording_version,consent_cloud_speech"))
        .eq(QStringLiteral("id"), QJsonValue(*user));
    VoiceSettings settings = co_await guarded(readSettings(query.maybeSingle()));
    // A queued voice withdrawal empties the consent; each queued provider is removed from it.
    const Unsaved entry = s->pending.value(*user);
    if (!entry.empty()) {
        if (entry.voice)
            settings.consent = VoiceConsent{};
        for (const QString& provider : entry.cloud.keys())
            settings.consent = settings.consent.without(provider);
        settings.unsaved = true;
    }
    co_return settings;
}

QCoro::Task<void> savePrefsOf(StatePtr s, VoicePrefs prefs) {
    const std::optional<QString> user = signedInUser(*s->client);
    if (!user)
        co_return;
    QueryBuilder query = s->client->from(QStringLiteral("profiles"));
    query.eq(QStringLiteral("id"), QJsonValue(*user));
    QJsonObject values;
    values.insert(QStringLiteral("voice_prefs"), prefs.toJson());
    co_await guarded(query.update(values));
}

QCoro::Task<VoiceConsent> recordOf(StatePtr s, bool granted, QString purpose, QString version,
                                   std::optional<SpeechEngine> engine) {
    if (!signedInUser(*s->client))
        // What the failure model says for the authentication code "not_authenticated".
        throw AuthFailure(QStringLiteral("Sign-in failed. Please try again."));
    // A grant must not overtake an older withdrawal on the server.
    if (granted)
        co_await sendInTurn(s, false);
    // A withdrawal passed here is recorded directly and never queued. A grant reaches this line
    // only if the queued withdrawals were sent without failure.
    VoiceConsent consent = co_await record(s, granted, purpose, version, engine);
    co_return consent;
}

QCoro::Task<void> withdrawVoiceOf(StatePtr s) {
    // The stored queue is merged before the new withdrawal is added, and keep() writes it before
    // the send, so it survives a failed send.
    co_await restore(s);
    const std::optional<QString> user = signedInUser(*s->client);
    if (!user)
        co_return;
    Unsaved& entry = s->pending[*user];
    entry.voice = true;
    entry.cloud.clear();
    co_await keep(s);
    co_await sendInTurn(s, true);
}

QCoro::Task<void> withdrawCloudOf(StatePtr s, QString providerKey, std::optional<SpeechEngine> engine) {
    // A missing engine, or another provider's, is replaced by forProvider(providerKey). If no
    // engine is found, nothing is queued and no failure is raised.
    if (!engine || engine->provider() != providerKey)
        engine = SpeechEngine::forProvider(providerKey);
    if (!engine)
        co_return;
    co_await restore(s);
    const std::optional<QString> user = signedInUser(*s->client);
    if (!user)
        co_return;
    Unsaved& entry = s->pending[*user];
    // A queued voice withdrawal already covers the cloud one, so cloud stays empty.
    if (!entry.voice)
        entry.cloud.insert(providerKey, *engine);
    co_await keep(s);
    co_await sendInTurn(s, true);
}

QCoro::Task<bool> hasUnsavedOf(StatePtr s) {
    co_await restore(s);
    const std::optional<QString> user = signedInUser(*s->client);
    co_return user.has_value() && !s->pending.value(*user).empty();
}

} // namespace

VoiceRepository::VoiceRepository(std::shared_ptr<BackendClient> client,
                                 std::unique_ptr<SecureWithdrawalStore> store, Clock& clock)
    : m_state(std::make_shared<State>()) {
    m_state->client = std::move(client);
    m_state->store = std::move(store);
    m_state->clock = &clock;
}

VoiceRepository::~VoiceRepository() {
    // Only marks the shared state closed. Coroutines still running keep the state alive, but they
    // skip the store and the retry delay.
    m_state->closed = true;
}

std::optional<QString> VoiceRepository::currentUserId() const {
    return signedInUser(*m_state->client);
}

QCoro::Task<VoiceSettings> VoiceRepository::load() {
    return loadSettings(m_state);
}

QCoro::Task<void> VoiceRepository::savePrefs(VoicePrefs prefs) {
    return savePrefsOf(m_state, std::move(prefs));
}

QCoro::Task<VoiceConsent> VoiceRepository::recordConsent(bool granted, QString purpose, QString version,
                                                         std::optional<SpeechEngine> engine) {
    return recordOf(m_state, granted, std::move(purpose), std::move(version), std::move(engine));
}

QCoro::Task<void> VoiceRepository::withdrawVoice() {
    return withdrawVoiceOf(m_state);
}

QCoro::Task<void> VoiceRepository::withdrawCloudSpeech(QString providerKey,
                                                       std::optional<SpeechEngine> engine) {
    return withdrawCloudOf(m_state, std::move(providerKey), std::move(engine));
}

QCoro::Task<bool> VoiceRepository::hasUnsavedWithdrawal() {
    return hasUnsavedOf(m_state);
}

QCoro::Task<void> VoiceRepository::sendWithdrawals(bool retry) {
    return sendInTurn(m_state, retry);
}

#include "VoiceRepository.moc"
