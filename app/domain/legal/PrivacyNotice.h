#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// One section of the privacy notice. Either list may be empty; bullets come before paragraphs.
struct PrivacySection {
    QString heading;
    QStringList paragraphs;
    QStringList bullets;
};

// The controller details the notice names; settings of the build.
struct PrivacySettings {
    QString company;       // the operating company's legal name
    QString contact;       // the privacy contact address
    QString regulator;     // the data-protection regulator's web address
    QString hosting;       // the backend hosting provider's name
    QString emailProvider; // the email provider's name

    static PrivacySettings ofBuild();
};

// The privacy notice: fixed text with the settings filled in.
struct PrivacyNotice {
    QString title;
    QString dateLine;
    QStringList introduction; // two paragraphs
    QList<PrivacySection> sections;

    static PrivacyNotice make(const PrivacySettings& settings);
};
