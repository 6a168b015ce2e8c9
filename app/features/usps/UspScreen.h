#pragma once

#include "core/container/Container.h"
#include "domain/usp/Usp.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

class DialogService;
class QPushButton;
class QVBoxLayout;
class Router;
class TopFiveList;
class UspCard;
class UspRepository;
struct UspAction;

// The candidate's USPs (/usps): the top five to lead with, ranked by dragging or from the
// keyboard; the other accepted USPs; suggestions drawn from the confirmed profile to accept or
// dismiss; and USPs in the candidate's own words. Every change goes to the server and the list is
// read again afterwards.
class UspScreen final : public QWidget {
    Q_OBJECT
  public:
    UspScreen(Router& router, Container& container, QWidget* parent = nullptr);
    ~UspScreen() override;

    bool isBusy() const { return m_busy; }

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    // Marks the screen busy around `action`; on success reads the list again, on failure shows
    // why. True when the action succeeded.
    QCoro::Task<bool> run(std::function<QCoro::Task<void>()> action);
    void setBusy(bool busy);
    void showList();
    void build(const QList<Usp>& all);
    UspCard* card(const Usp& usp, QWidget* handle, QWidget* trailing, QList<UspAction> menu);
    // Registers a control that is disabled while the screen is busy.
    template <typename T> T* busyControl(T* control);
    void placeAddButton();

    QCoro::Task<void> addOwn();
    QCoro::Task<void> editUsp(Usp usp);
    QCoro::Task<void> suggest();
    void saveTopFive(QStringList ids);
    void setStatus(const QString& id, UspStatus status);
    void remove(const QString& id);

    Router& m_router;
    Container& m_container;
    std::shared_ptr<UspRepository> m_usps;
    std::shared_ptr<DialogService> m_dialogs;
    Watch<QList<Usp>> m_list;
    bool m_busy = false;

    QVBoxLayout* m_body;
    QPushButton* m_add;
    QWidget* m_busyBar = nullptr;
    TopFiveList* m_topFive = nullptr;
    QList<QPointer<QWidget>> m_busyControls;
};
