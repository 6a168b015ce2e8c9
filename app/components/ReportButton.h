#pragma once

#include <QPushButton>
#include <QString>

class Container;

// What a report is about: where it was seen, the question, and the generated text (either may be
// empty), with the button's label, which is also the dialog's title.
struct ReportSubject {
    QString where;
    QString question;
    QString content;
    QString label;
};

// A button that opens the report dialog over the current screen: icon-only with the label as its
// tooltip when compact, otherwise the icon and the label.
class ReportButton final : public QPushButton {
    Q_OBJECT
  public:
    ReportButton(Container& container, ReportSubject subject, bool compact, QWidget* parent = nullptr);

  private:
    void openDialog();

    Container& m_container;
    ReportSubject m_subject;
};
