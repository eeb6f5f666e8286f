#pragma once

#include <QDialog>
#include <optional>

#include "shell/Printing.h"

class QGroupBox;
class QLabel;
class QToolButton;

namespace shell {
class RecordBar;
}

// The two listing browsers, one window in two configurations: "KelvoraForRent" steps
// through the estates for rent, "KelvoraForSale" through the estates for sale. Each shows
// one estate at a time with its price, and opens the estate's pictures
// ("KelvoraPictures"), its customer's card (CustomerInformations) and prints itself.
class ListingBrowser : public QDialog {
    Q_OBJECT
public:
    enum class Kind { ForRent, ForSale };

    static ListingBrowser *forRent(QWidget *owner);
    static ListingBrowser *forSale(QWidget *owner);

    ListingBrowser(Kind kind, QWidget *owner);

    // The key of the estate shown; none when the list is empty.
    std::optional<qint64> currentEstateId() const;
    // Shows the estate `estateId` when this browser lists it; a failure to read is told.
    void showEstate(qint64 estateId);

    void showPictures();
    void showCustomerCard();
    void print();
    shell::Printout printout();

private:
    struct Configuration;
    static const Configuration &configurationOf(Kind kind);

    QGroupBox *makeEstateFrame(const Configuration &config);
    QGroupBox *makeConditionsFrame(const Configuration &config);
    QToolButton *makeCommandButton(const QString &name, const QString &caption, const QString &icon);
    void layOut(QGroupBox *estateFrame, QGroupBox *conditionsFrame);
    void load();
    void showPrice();

    shell::RecordBar *m_browser = nullptr;
    QLabel *m_price = nullptr;
};
