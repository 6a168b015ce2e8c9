#pragma once

#include "core/async/Clock.h"
#include "core/speech/OneShot.h"
#include "core/speech/SpeechInput.h"
#include "core/speech/TtsVoice.h"
#include "domain/voice/VoiceAnswer.h"
#include "domain/voice/VoicePrefs.h"

#include <QObject>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class SpeechOutput;

// Runs one spoken answer: reads the question aloud, counts down the thinking time, listens for as
// long as the candidate speaks (restarting the recogniser whenever it stops by itself), and turns
// every problem into a pause with a message. One controller per answer. Owned through a
// shared_ptr (create()); its waiting steps keep it alive, and after dispose() nothing notifies.
class SpokenAnswerController final : public QObject,
                                     public std::enable_shared_from_this<SpokenAnswerController> {
    Q_OBJECT
  public:
    // `prefs` are the listening preferences (speechLocale already a speech-model tag);
    // `screenReaderOn` says whether a screen reader is running (listening then starts 1.5 s late).
    static std::shared_ptr<SpokenAnswerController> create(SpeechInput& input, SpeechOutput& output,
                                                          Clock& clock, VoicePrefs prefs, QString question,
                                                          int targetSeconds, std::optional<TtsVoice> voice,
                                                          std::function<bool()> screenReaderOn = {});
    ~SpokenAnswerController() override;

    void begin();
    void hold();
    void release();
    void appHidden();
    void appShown();
    QCoro::Task<void> pause(PauseCause cause = PauseCause::user);
    void resume();
    void startNow();
    QCoro::Task<void> replay();
    QCoro::Task<void> finish(bool capped = false);
    void closeNow();
    void applyOptions(VoicePrefs prefs, std::optional<TtsVoice> voice);
    void dispose();

    const VoiceAnswer& answer() const;
    QDateTime now() const;
    const QString& question() const;
    const std::optional<TtsVoice>& voice() const;
    const VoicePrefs& prefs() const;
    const std::optional<SpeechEngine>& engine() const;
    // The locale of the latest listening run, else the preferences' listening locale.
    QString localeUsed() const;
    bool hasListened() const; // a run was opened (localeUsed is then a run's)
    const std::optional<QString>& problem() const;
    std::optional<ListenError> problemKind() const;
    bool questionUnplayed() const;
    bool capped() const;
    bool isDisposed() const;
    int holdCount() const;

  signals:
    void changed();

  private:
    SpokenAnswerController(SpeechInput& input, SpeechOutput& output, Clock& clock, VoicePrefs prefs,
                           QString question, int targetSeconds, std::optional<TtsVoice> voice,
                           std::function<bool()> screenReaderOn);
    struct State;
    using Step = std::shared_ptr<OneShot>;

    void notify();
    bool canListen() const;
    bool listening() const; // a run is active or still being stopped
    void tapped();
    void startTicker();
    void tick();
    QCoro::Task<void> readQuestion();
    void afterChange();
    QCoro::Task<void> openMic();
    void onResult(int id, const QString& text);
    void onRunEnded(int id);
    void onRunError(int id, ListenError kind);
    bool lastRunWasQuick() const;
    void stopForProblem(ListenError kind, bool quick);
    Step stopListening();
    QCoro::Task<void> stopRun(int id, Step step);
    Step holdFor(PauseCause cause);
    bool stopSpeaking(); // true when it silenced the output
    void silence();
    void cancelRestart();
    void cancelInput();
    void resumeAnswer();
    Step wait(std::chrono::milliseconds duration);
    QCoro::Task<void> quietAfterRun();

    std::unique_ptr<State> d;
};
