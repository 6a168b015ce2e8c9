#include "domain/voice/SpeechEngine.h"

namespace {
struct Row {
    const char* id;
    const char* providerName;
    const char* provider;
};
constexpr Row kEngines[] = {
    {"ios_on_device", nullptr, nullptr},    {"web_on_device", nullptr, nullptr},
    {"android", "Google", "google"},        {"web_chrome", "Google", "google"},
    {"web_edge", "Microsoft", "microsoft"}, {"web_other", "Apple", "apple"},
};
constexpr std::pair<const char*, const char*> kProviderEngines[] = {
    {"google", "web_chrome"}, {"microsoft", "web_edge"}, {"apple", "web_other"}};
} // namespace

const QList<SpeechEngine>& SpeechEngine::all() {
    static const QList<SpeechEngine> engines = [] {
        QList<SpeechEngine> list;
        for (const Row& row : kEngines)
            list.append(SpeechEngine{QString::fromLatin1(row.id),
                                     row.providerName
                                         ? std::optional<QString>(QString::fromLatin1(row.providerName))
                                         : std::nullopt});
        return list;
    }();
    return engines;
}

std::optional<SpeechEngine> SpeechEngine::byId(const QString& id) {
    for (const SpeechEngine& engine : all())
        if (engine.id == id)
            return engine;
    return std::nullopt;
}

std::optional<SpeechEngine> SpeechEngine::forProvider(const QString& providerKey) {
    for (const auto& [provider, engine] : kProviderEngines)
        if (providerKey == QLatin1String(provider))
            return byId(QString::fromLatin1(engine));
    return std::nullopt;
}

std::optional<QString> SpeechEngine::provider() const {
    if (!providerName)
        return std::nullopt;
    for (const Row& row : kEngines)
        if (id == QLatin1String(row.id) && row.provider)
            return QString::fromLatin1(row.provider);
    return std::nullopt;
}

QString SpeechEngine::label() const {
    if (providerName)
        return QStringLiteral("Your speech is turned into text by ") + *providerName;
    return QStringLiteral("Your speech is turned into text on this ") +
           (id == QStringLiteral("web_on_device") ? QStringLiteral("computer") : QStringLiteral("device"));
}

QString SpeechEngine::transcriptSource() const {
    return providerName ? QStringLiteral("device_cloud") : QStringLiteral("device");
}
