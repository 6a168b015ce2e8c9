#include "host/ModuleLoader.h"

#include "host/WindowsHost.h"
#include "platform/ModuleEntry.h"
#include "platform/PluginRegistry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace host {

std::vector<std::string> moduleArguments(const QStringList& programArguments) {
    std::vector<std::string> out;
    for (qsizetype i = 1; i < programArguments.size(); ++i)
        out.push_back(utf8FromUtf16(reinterpret_cast<const char16_t*>(programArguments[i].utf16())));
    return out;
}

QString ModuleLoader::defaultModulePath() {
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("data/app.so"));
}

ModuleLoader::ModuleLoader(QString modulePath) : library_(std::move(modulePath)) {}

std::optional<QString> ModuleLoader::start(const platform::PluginRegistry& plugins, QWidget* contentArea,
                                           std::vector<std::string> arguments) {
    // QLibrary would also try other names and suffixes; only the module file itself will do.
    if (!QFileInfo(library_.fileName()).isFile())
        return QStringLiteral("The application module %1 is missing.")
            .arg(QDir::toNativeSeparators(library_.fileName()));
    if (!library_.load())
        return QStringLiteral("The application module could not be loaded: %1").arg(library_.errorString());
    const auto entry = reinterpret_cast<PanelwiseModuleStart>(library_.resolve(kPanelwiseModuleEntry));
    if (!entry)
        return QStringLiteral("The application module has no entry %1.")
            .arg(QLatin1String(kPanelwiseModuleEntry));

    arguments_ = std::move(arguments);
    argv_.clear();
    for (const std::string& argument : arguments_)
        argv_.push_back(argument.c_str());
    argv_.push_back(nullptr);

    if (entry(&plugins, contentArea, static_cast<int>(arguments_.size()), argv_.data()) != 0)
        return QStringLiteral("Failed to create view controller.");
    return std::nullopt;
}

} // namespace host
