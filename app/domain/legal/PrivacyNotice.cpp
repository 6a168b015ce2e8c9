/*
 * Assembles the privacy notice shown in the app from fixed English text and five build settings.
 * ofBuild reads the settings from compile-time definitions in BuildSettings.h. make fills them
 * into the introduction and sections, by QString::arg or by concatenation. The result is plain
 * data for a screen to lay out: a title, a date line, two introduction paragraphs and a list of
 * sections, each with a heading, paragraphs and bullets.
 */
#include "domain/legal/PrivacyNotice.h"

#include "BuildSettings.h"

// Each definition must be something QString::fromUtf8 accepts; a build that does not define all
// five fails to compile here.
PrivacySettings PrivacySettings::ofBuild() {
    // The definitions are read as UTF-8, so accented characters in a name survive. The brace list
    // assigns by position, so its order must stay company, contact, regulator, hosting and email
    // provider, the order PrivacySettings declares.
    return {QString::fromUtf8(PANELWISE_PRIVACY_COMPANY), QString::fromUtf8(PANELWISE_PRIVACY_CONTACT),
            QString::fromUtf8(PANELWISE_PRIVACY_REGULATOR), QString::fromUtf8(PANELWISE_PRIVACY_HOSTING),
            QString::fromUtf8(PANELWISE_PRIVACY_EMAIL_PROVIDER)};
}

// Builds a fresh notice on every call and caches nothing, so a different settings value gives a
// different notice.
PrivacyNotice PrivacyNotice::make(const PrivacySettings& s) {
    PrivacyNotice notice;
    notice.title = QStringLiteral("Panelwise privacy notice");
    // The date line is fixed text, not taken from the build, so it must be changed by hand
    // whenever the wording below changes, as the last section tells readers.
    notice.dateLine = QStringLiteral("Last updated: 2 December 2026");
    // The company goes in through %1. The contact is appended by concatenation, so any percent
    // sign in it is kept as it stands rather than read as a placeholder.
    notice.introduction = {
        QStringLiteral("Panelwise is an interview-practice app for doctors applying for jobs in the UK. "
                       "Panelwise is run by %1 (\"we\" and \"us\"). "
                       "We are responsible for the personal information described here. "
                       "Panelwise is not an NHS service.")
            .arg(s.company),
        QStringLiteral("Contact for privacy questions: ") + s.contact,
    };

    // Each section is brace-initialised as heading, paragraphs and bullets, the order
    // PrivacySection declares. An empty {} leaves that list empty, so most sections have
    // paragraphs only. The first section has one paragraph and five bullets, and the section on
    // who handles data has one paragraph and four bullets. In the rights section, arg(contact,
    // regulator) fills %1 and %2 in a single pass, so a %2 inside the contact is not replaced in
    // turn. The hosting and email provider names begin their bullets by concatenation.
    notice.sections = {
        {QStringLiteral("What we collect"),
         {QStringLiteral(
             "We do not use advertising, tracking or analytics tools, and we do not sell your information.")},
         {QStringLiteral("Account details: your email address, password (stored only as a secure hash), and "
                         "the name and "
                         "phone number you choose to add."),
          QStringLiteral("Career details: your grade, specialty, and the CV and job documents you upload. "
                         "Contact details "
                         "in a CV (email, phone, address, GMC number) are removed when the CV is read."),
          QStringLiteral(
              "Practice answers: the text of each answer you send, the follow-up questions and the feedback. "
              "When you answer by voice, we keep only the final text you send, never audio. We also keep how "
              "the text was produced (typed or speech), answer and pause times, and how often a question was "
              "replayed."),
          QStringLiteral(
              "Reports you send about a question or its feedback: your comment, the text you report and your "
              "email address, emailed to our support team so we can reply."),
          QStringLiteral(
              "Security records: an identifier of your installation of the app, sign-in and verification "
              "events, and your consent choices with their dates.")}},
        {QStringLiteral("How we use it"),
         {QStringLiteral(
             "We use your information to sign you in, give you questions and feedback, tailor practice to "
             "your CV and the job you are applying for, keep accounts secure and answer support requests. "
             "Our lawful basis is performing our contract with you; for voice answers it is your consent, "
             "which you can withdraw in the app at any time.")},
         {}},
        {QStringLiteral("Your answers and feedback"),
         {QStringLiteral(
              "Before your first practice, the app tells you that your answers are sent to a third-party AI "
              "service, Anthropic, and asks you to agree. No practice starts until you agree, and we keep "
              "the "
              "date you agreed. If you choose \"Not now\", nothing is sent."),
          QStringLiteral(
              "What is sent: the question and the text of your answers, to write the follow-up question and "
              "the feedback. Your name, email address, phone number and CV are not sent. Anthropic acts on "
              "our "
              "behalf, may process the text outside the UK, and does not use it to train its models."),
          QStringLiteral(
              "Please do not include patient details in your answers. The app checks answers for patient "
              "identifiers and asks you to remove them.")},
         {}},
        {QStringLiteral("Who handles it for us"),
         {QStringLiteral(
             "Where information is processed outside the UK, it is protected by the safeguards UK data "
             "protection law requires.")},
         {s.hosting + QStringLiteral(" stores the app's data in London (UK)."),
          QStringLiteral(
              "Anthropic (Claude) writes the follow-up questions and feedback, as described above."),
          s.emailProvider +
              QStringLiteral(" sends the app's emails, such as sign-in and password reset codes."),
          QStringLiteral(
              "Speech to text: on iPhone and iPad, speech is turned into text on the device and no audio "
              "leaves it. On Android, and in some web browsers, the phone or browser maker (Google, "
              "Microsoft "
              "or Apple) turns speech into text on its own servers, under its own terms. The app asks for "
              "your "
              "consent before it uses such a service, and typing is always available instead.")}},
        {QStringLiteral("How long we keep it"),
         {QStringLiteral(
             "We keep your information while you have an account. You can delete your account at any time "
             "from the Account menu (top right) \u2192 Delete account; this removes your account and "
             "everything kept for it. Records the law requires us to keep are kept only for as long as the "
             "law requires.")},
         {}},
        {QStringLiteral("Your rights"),
         {QStringLiteral(
              "Under UK data protection law you can ask to see, correct or delete your information, object "
              "to or restrict how we use it, and ask for a copy to take elsewhere. Email %1. If you are "
              "unhappy with how we handle your information, you can complain to the Information "
              "Commissioner's Office (%2).")
              .arg(s.contact, s.regulator)},
         {}},
        {QStringLiteral("Children"),
         {QStringLiteral("Panelwise is for qualified doctors and is not intended for anyone under 18.")},
         {}},
        {QStringLiteral("Changes"),
         {QStringLiteral(
             "We will update this notice if how we handle information changes, and change the date above.")},
         {}},
    };
    return notice;
}
