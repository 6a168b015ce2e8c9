#pragma once

#include <QLibrary>
#include <QString>
#include <QStringList>
#include <optional>
#include <string>
#include <vector>

class QWidget;

namespace platform {
struct PluginRegistry;
}

namespace host {

// The module's arguments: every program argument after the program path, as UTF-8. An
// argument that is not valid text becomes an empty argument rather than a guess.
std::vector<std::string> moduleArguments(const QStringList& programArguments);

// Loads the application module and starts it. The library stays loaded for the rest of the
// process (its code backs the widgets it creates), and the arguments it was given stay alive
// as long as this object.
class ModuleLoader {
  public:
    // Where the module lives: "data/app.so" beside the program.
    static QString defaultModulePath();

    explicit ModuleLoader(QString modulePath);
    ModuleLoader(const ModuleLoader&) = delete;
    ModuleLoader& operator=(const ModuleLoader&) = delete;

    // Starts the module inside `contentArea`. Returns no value on success, or the one-line
    // reason why the module could not be loaded or started.
    std::optional<QString> start(const platform::PluginRegistry& plugins, QWidget* contentArea,
                                 std::vector<std::string> arguments);

    // The loaded library, so that callers (and tests) can resolve further symbols.
    QLibrary& library() { return library_; }

  private:
    QLibrary library_;
    std::vector<std::string> arguments_;
    std::vector<const char*> argv_;
};

} // namespace host
