#pragma once

#include "store/Money.h"

#include <QDialog>
#include <optional>

class QLabel;
class QToolButton;

namespace shell {
class RecordBar;
}
namespace store {
class StoreError;
}

// "Sold or Rented Record": steps through the estates and closes the shown one, archiving
// it as a report entry for the monthly report when the user says so.
class DeleteRecord : public QDialog {
    Q_OBJECT
public:
    explicit DeleteRecord(QWidget *owner);

    // What cmdKayitSil does: asks, closes the shown estate as answered, tells the outcome
    // and closes the window; a failure leaves everything as it was and the window open.
    void closeShownEstate();

private:
    void buildControls();
    QWidget *estateFrame();
    QWidget *conditionsFrame();
    void loadEstates();
    void showPrice();
    bool archiveAndRemoveShownEstate();
    bool removeShownEstate();
    void tellClosingFailed(const store::StoreError &error);

    shell::RecordBar *m_browser = nullptr;
    QLabel *m_estateNo = nullptr;
    QLabel *m_type = nullptr;
    QLabel *m_address = nullptr;
    QLabel *m_state = nullptr;
    QLabel *m_city = nullptr;
    QLabel *m_price = nullptr;
    std::optional<store::Money> m_shownPrice; // the amount lblPrice shows, rounded as shown
    QLabel *m_details = nullptr;
    QToolButton *m_soldButton = nullptr;
};
