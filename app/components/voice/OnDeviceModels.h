#pragma once

#include <QCoroTask>
#include <QMap>
#include <QString>
#include <functional>

// Speech models that a recogniser can download to run on the computer itself. The desktop
// recogniser offers none, so callers pass none; the sheets still honour them when a binding does.
enum class OnDeviceStatus { available, downloadable, downloading };

// Model tag (a tag of speechModels()) -> its status.
using OnDeviceStatuses = QMap<QString, OnDeviceStatus>;

// Downloads one model by tag; true once it is on the computer.
using ModelDownload = std::function<QCoro::Task<bool>(QString tag)>;

// A model the consent sheet can offer to download instead of sending the voice to a provider.
struct OnDeviceOffer {
    QString modelName;                        // the model's adjective, e.g. "British"
    std::function<QCoro::Task<bool>()> start; // true once the model is on the computer
};
