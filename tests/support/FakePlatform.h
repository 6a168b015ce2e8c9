#pragma once

#include "platform/PluginRegistry.h"
#include "tests/support/FakeSecureStore.h"

#include <QList>
#include <QUrl>
#include <optional>
#include <stdexcept>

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

class FakeSpeechRecogniser final : public platform::SpeechRecogniser {
  public:
    std::optional<QString> engineId() const override { return std::nullopt; }
    QCoro::Task<bool> initialise(std::function<void(const QString&)>,
                                 std::function<void(const QString&)>) override {
        co_return false;
    }
    std::optional<QString> lastError() const override { return std::nullopt; }
    QCoro::Task<bool> hasPermission() override { co_return false; }
    QCoro::Task<void> listen(platform::ListenOptions, std::function<void(const QString&, bool)>) override {
        throw platform::ListenFailedError(QStringLiteral("not available"));
        co_return;
    }
    QCoro::Task<void> stop() override { co_return; }
    QCoro::Task<void> cancel() override { co_return; }
    bool isListening() const override { return false; }
    QCoro::Task<QStringList> locales() override { co_return QStringList(); }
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
