#pragma once

#include <QStringList>
#include <string>
#include <vector>

class QWidget;

// What the stand-in module was given by its last start.
struct FakeModuleRecord {
    int starts = 0;
    std::vector<std::string> arguments;
    QStringList pluginOrder;
    bool pluginsComplete = false;
    QWidget* contentArea = nullptr;
};

using FakeModuleRecordGetter = const FakeModuleRecord* (*)();
