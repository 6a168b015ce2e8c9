#pragma once

#include "platform/PluginRegistry.h"
#include "tests/support/FakeSecureStore.h"

#include <QList>
#include <QUrl>
#include <coroutine>
#include <optional>
#include <stdexcept>
#include <utility>

namespace test {

// Platform fakes: no display, keyring, sound or browser is ever touched by a test.

class FakeAppLinks final : public platform::AppLinks {
  public:
    std::optional<QString> launch;
    std::function<void(const QString&)> handler;
    std::optional<QString> launchLink() const override { return launch; }
    void setLinkHandler(std::function<void(const QString&)> h) override { handler = std::move(h); }
    // A link forwarded by a second launch.
    void deliver(const QString& link) {
        if (handler)
            handler(link);
    }
};

// Records what it was asked and lets a test play the synthesiser's part: fire its events, refuse or
// fail a call, and list voices.
class FakeSpeechSynthesiser final : public platform::SpeechSynthesiser {
  public:
    platform::SpeechHandlers handlers;
    int handlerInstalls = 0;
    std::optional<bool> awaitsCompletion;
    QStringList spoken;
    QList<platform::SynthVoiceMap> voicesSet;
    QList<double> rates;
    int stops = 0;
    int listings = 0;
    QList<platform::SynthVoiceMap> installed;
    // What speak() returns; anything but 1 means the utterance was refused.
    int speakReturns = 1;
    // Calls that throw, as a platform failure would.
    bool failSetVoice = false;
    bool failSpeak = false;
    bool failStop = false;
    bool failVoices = false;

    void setHandlers(platform::SpeechHandlers h) override {
        ++handlerInstalls;
        handlers = std::move(h);
    }
    void setAwaitSpeakCompletion(bool await) override { awaitsCompletion = await; }
    QCoro::Task<void> setVoice(platform::SynthVoiceMap voice) override {
        if (failSetVoice)
            throw std::runtime_error("voice refused");
        voicesSet << voice;
        co_return;
    }
    QCoro::Task<void> setSpeechRate(double rate) override {
        rates << rate;
        co_return;
    }
    QCoro::Task<int> speak(QString text) override {
        if (failSpeak)
            throw std::runtime_error("speak failed");
        spoken << text;
        co_return int(speakReturns);
    }
    QCoro::Task<void> stop() override {
        ++stops;
        if (failStop)
            throw std::runtime_error("stop failed");
        co_return;
    }
    QCoro::Task<QList<platform::SynthVoiceMap>> voices() override {
        ++listings;
        if (failVoices)
            throw std::runtime_error("voices unavailable");
        co_return QList<platform::SynthVoiceMap>(installed);
    }

    void fireStart() {
        if (handlers.onStart)
            handlers.onStart();
    }
    void fireCompletion() {
        if (handlers.onCompletion)
            handlers.onCompletion();
    }
    void fireCancel() {
        if (handlers.onCancel)
            handlers.onCancel();
    }
    void fireError(const QString& message) {
        if (handlers.onError)
            handlers.onError(message);
    }
};

// Plays the recogniser's part. By default it identifies no engine, as the desktop binding does;
// a test that needs one sets `engine` before the app (or input) is created, then drives the run:
// status texts, results and errors, as a real recogniser sends them.
class FakeSpeechRecogniser final : public platform::SpeechRecogniser {
  public:
    std::optional<QString> engine;
    bool initialiseReturns = true;
    bool failInitialise = false;
    std::optional<QString> lastErrorText;
    bool permission = true;
    // listen throws ListenFailedError with this text, or another failure.
    std::optional<QString> listenFailure;
    bool listenThrowsOther = false;
    // listen does not return until releaseListen() (a recogniser slow to start).
    bool holdListen = false;
    // What stop() delivers before it reports "done" (a final result), when set.
    std::optional<QString> finalOnStop;
    bool reportDoneOnStop = true;
    bool listening = false;
    QStringList availableLocales;

    int initialisations = 0;
    QList<platform::ListenOptions> listens;
    int stops = 0;
    int cancels = 0;
    std::function<void(const QString&)> errorHandler;
    std::function<void(const QString&)> statusHandler;
    std::function<void(const QString&, bool)> resultHandler;

    std::optional<QString> engineId() const override { return engine; }
    QCoro::Task<bool> initialise(std::function<void(const QString&)> onError,
                                 std::function<void(const QString&)> onStatus) override {
        ++initialisations;
        if (failInitialise)
            throw std::runtime_error("initialise failed");
        errorHandler = std::move(onError);
        statusHandler = std::move(onStatus);
        co_return bool(initialiseReturns);
    }
    std::optional<QString> lastError() const override { return lastErrorText; }
    QCoro::Task<bool> hasPermission() override { co_return bool(permission); }
    QCoro::Task<void> listen(platform::ListenOptions options,
                             std::function<void(const QString&, bool)> onResult) override {
        listens << options;
        if (listenFailure)
            throw platform::ListenFailedError(*listenFailure);
        if (listenThrowsOther)
            throw std::runtime_error("listen broke");
        resultHandler = std::move(onResult);
        if (holdListen) {
            HeldListen held{this};
            co_await held;
        }
        co_return;
    }
    QCoro::Task<void> stop() override {
        ++stops;
        listening = false;
        if (finalOnStop)
            result(*finalOnStop, true);
        if (reportDoneOnStop)
            status(QStringLiteral("done"));
        co_return;
    }
    QCoro::Task<void> cancel() override {
        ++cancels;
        listening = false;
        co_return;
    }
    bool isListening() const override { return listening; }
    QCoro::Task<QStringList> locales() override { co_return QStringList(availableLocales); }

    void status(const QString& text) {
        listening = text == QLatin1String("listening");
        if (statusHandler)
            statusHandler(text);
    }
    void error(const QString& text) {
        if (errorHandler)
            errorHandler(text);
    }
    void result(const QString& words, bool final) {
        if (resultHandler)
            resultHandler(words, final);
    }
    void releaseListen() {
        holdListen = false;
        if (const auto handle = std::exchange(m_heldListen, nullptr))
            handle.resume();
    }
    bool listenHeld() const { return bool(m_heldListen); }

  private:
    struct HeldListen {
        FakeSpeechRecogniser* owner;
        bool await_ready() const { return false; }
        void await_suspend(std::coroutine_handle<> handle) { owner->m_heldListen = handle; }
        void await_resume() const {}
    };
    std::coroutine_handle<> m_heldListen;
};

class FakeLinkLauncher final : public platform::LinkLauncher {
  public:
    bool opens = true;
    QList<QUrl> opened;
    QCoro::Task<bool> open(QUrl url) override {
        opened << url;
        co_return opens;
    }
};

// The five fakes, registered in the host's order.
struct FakePlatform {
    FakeAppLinks links;
    FakeSecureStore store;
    FakeSpeechSynthesiser speech;
    FakeSpeechRecogniser recogniser;
    FakeLinkLauncher launcher;
    platform::PluginRegistry registry;

    FakePlatform() {
        registry.add(&links);
        registry.add(static_cast<platform::SecureStore*>(&store));
        registry.add(static_cast<platform::SpeechSynthesiser*>(&speech));
        registry.add(static_cast<platform::SpeechRecogniser*>(&recogniser));
        registry.add(static_cast<platform::LinkLauncher*>(&launcher));
    }
};

} // namespace test
