#pragma once

#include "platform/AppLinks.h"
#include "platform/LinkLauncher.h"
#include "platform/SecureStore.h"
#include "platform/SpeechRecogniser.h"
#include "platform/SpeechSynthesiser.h"

#include <QStringList>

namespace platform {

// The plug-ins the host hands to the module. The host owns them for the whole run;
// `order` records the names in the order they were registered.
struct PluginRegistry {
    AppLinks* appLinks = nullptr;
    SecureStore* secureStore = nullptr;
    SpeechSynthesiser* speechOutput = nullptr;
    SpeechRecogniser* speechRecogniser = nullptr;
    LinkLauncher* linkLauncher = nullptr;
    QStringList order;

    void add(AppLinks* p) {
        appLinks = p;
        order << QStringLiteral("app_links");
    }
    void add(SecureStore* p) {
        secureStore = p;
        order << QStringLiteral("secure_store");
    }
    void add(SpeechSynthesiser* p) {
        speechOutput = p;
        order << QStringLiteral("speech_output");
    }
    void add(SpeechRecogniser* p) {
        speechRecogniser = p;
        order << QStringLiteral("speech_recognition");
    }
    void add(LinkLauncher* p) {
        linkLauncher = p;
        order << QStringLiteral("link_launcher");
    }

    bool complete() const {
        return appLinks && secureStore && speechOutput && speechRecogniser && linkLauncher;
    }
};

} // namespace platform
