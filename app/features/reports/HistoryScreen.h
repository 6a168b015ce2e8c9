#pragma once

#include "core/container/Container.h"
#include "domain/practice/PracticeRecords.h"

#include <QList>
#include <QWidget>

class QBoxLayout;
class QToolButton;
class QVBoxLayout;
class Router;

// The candidate's finished interviews and practice questions (/history), each opening its
// report. Fetched afresh every time it opens; F5 or the app bar's refresh button fetches again.
class HistoryScreen final : public QWidget {
    Q_OBJECT
  public:
    HistoryScreen(Router& router, Container& container, QWidget* parent = nullptr);

    void refresh();

  private:
    void showHistory();
    void buildRows(const QList<HistoryItem>& items);

    Router& m_router;
    Container& m_container;
    Watch<QList<HistoryItem>> m_history;
    QVBoxLayout* m_body;
    QToolButton* m_refresh;
};
