#pragma once

#include "domain/voice/SpeechEngine.h"
#include "domain/voice/VoiceConsent.h"
#include "domain/voice/VoicePrefs.h"

#include <QCoroTask>
#include <QString>
#include <memory>
#include <optional>

class BackendClient;
class Clock;
class SecureWithdrawalStore;

// What loading gives: the signed-in user's preferences and consent, and whether withdrawals of
// theirs still wait for the server. Signed out: the defaults, no consent, nothing waiting.
struct VoiceSettings {
    VoicePrefs prefs;
    VoiceConsent consent;
    bool unsaved = false;
};

// The signed-in user's voice preferences and consents. A withdrawal counts on this device at once:
// it is queued per user in the secure store, masked out of every load until the server accepted
// it, and sent again at every later chance (after the withdrawal itself, at each load, before each
// grant, and when asked to). Sends go out one after another and only for the user signed in at the
// time. Failures are AppFailure values; the store's own failures are ignored.
class VoiceRepository {
  public:
    VoiceRepository(std::shared_ptr<BackendClient> client, std::unique_ptr<SecureWithdrawalStore> store,
                    Clock& clock);
    ~VoiceRepository();

    std::optional<QString> currentUserId() const;
    QCoro::Task<VoiceSettings> load();
    QCoro::Task<void> savePrefs(VoicePrefs prefs);
    // Records a grant or a withdrawal and answers the consent the server now holds. A grant first
    // sends the user's queued withdrawals, and fails when they cannot be sent.
    QCoro::Task<VoiceConsent> recordConsent(bool granted, QString purpose, QString version,
                                            std::optional<SpeechEngine> engine);
    // Withdraws the recording consent, and with it every cloud consent.
    QCoro::Task<void> withdrawVoice();
    // Withdraws one provider's cloud consent, reported with `engine` when it is that provider's.
    QCoro::Task<void> withdrawCloudSpeech(QString providerKey, std::optional<SpeechEngine> engine);
    QCoro::Task<bool> hasUnsavedWithdrawal();
    // Sends the signed-in user's queued withdrawals; with `retry`, a dropped connection is tried
    // again after 1, 3 and 8 seconds.
    QCoro::Task<void> sendWithdrawals(bool retry = false);

    struct State;

  private:
    // Shared with the steps in flight, so that they may finish after the repository went.
    std::shared_ptr<State> m_state;
};
