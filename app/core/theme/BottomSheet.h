#pragma once

#include <QDialog>
#include <QString>
#include <optional>

class QVBoxLayout;

// A modal sheet that rises from the bottom of the window: a heading line, then one row per
// option. Choosing a row closes it with the row's value; Escape or a click outside gives none.
class BottomSheet final : public QDialog {
    Q_OBJECT
  public:
    explicit BottomSheet(const QString& heading, QWidget* parent);

    // `objectName` lets tests and screen readers find the row; its label is its accessible name.
    void addOption(const QString& label, const QString& value, const QString& objectName = {});
    void choose(const QString& value);
    const std::optional<QString>& choice() const { return m_choice; }

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    QVBoxLayout* m_rows;
    std::optional<QString> m_choice;
};
