#pragma once

#include "platform/PluginRegistry.h"
#include "tests/support/FakeSecureStore.h"

#include <QList>
#include <QUrl>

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

class FakeSpeechSynthesiser final : public platform::SpeechSynthesiser {
  public:
    platform::SpeechHandlers handlers;
    QStringList spoken;
    QList<platform::SynthVoiceMap> installed;
    void setHandlers(platform::SpeechHandlers h) override { handlers = std::move(h); }
    void setAwaitSpeakCompletion(bool) override {}
    QCoro::Task<void> setVoice(platform::SynthVoiceMap) override { co_return; }
    QCoro::Task<void> setSpeechRate(double) override { co_return; }
    QCoro::Task<int> speak(QString text) override {
        spoken << text;
        co_return 1;
    }
    QCoro::Task<void> stop() override { co_return; }
    QCoro::Task<QList<platform::SynthVoiceMap>> voices() override {
        co_return QList<platform::SynthVoiceMap>(installed);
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
