/*
 * Declares the Edit Record dialog, whose three frames switch between value labels and text boxes
 * through a FrameModes object, while a RecordBar moves through rows and fills the bound controls.
 * The build helpers run from the constructor, and each text box is recorded with its column and
 * frame, so a frame's Update writes and checks only its own columns. Every Update goes through
 * saveFrame, which raises m_saving for its duration and keeps the caught error in m_failure for
 * tellUpdateFailed to word the message.
 */
#pragma once

#include "records/FrameModes.h"
#include "store/StoreError.h"

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace shell {
class RecordBar;
}

// "Edit Record": steps through the estates with their customers and edits one frame at a
// time (the estate, its conditions, its customer). A frame's Edit puts text boxes in the
// place of its labels; Update saves the frame in one transaction, Back discards the edits.
class EditRecord : public QDialog {
    Q_OBJECT
public:
    using Mode = FrameModes::Mode;

    explicit EditRecord(QWidget *owner = nullptr);

    Mode mode() const { return m_modes.mode(); }

private:
    // One text box made by addTextBox: the column the browser binds it to and the mode in which
    // its frame is edited.
    struct BoundBox {
        QLineEdit *box;
        QString column;
        Mode frame;
    };

    void buildEstateFrame(QGroupBox *frame);
    void buildConditionsFrame(QGroupBox *frame);
    void buildCustomerFrame(QGroupBox *frame);
    QGridLayout *addFieldGrid(QGroupBox *frame);
    void addButtonRow(QGroupBox *frame, const QList<QWidget *> &buttons);
    QLabel *addCaptionLabel(QGridLayout *grid, int row, const QString &name, const QString &text);
    QLabel *addDisplayLabel(QGridLayout *grid, int row, const QString &name, const QString &column);
    QLineEdit *addTextBox(QGridLayout *grid, int row, const QString &name, const QString &column, int limit,
                          Mode frame);
    QPushButton *makeButton(const QString &name, const QString &caption);
    void load();

    void setMode(Mode mode);
    void showPrice();
    void followCurrentRow();
    QVariant currentEstateKey() const;

    void editEstate();
    void updateEstate();
    void cancelEstate();
    void editConditions();
    void updateConditions();
    bool priceIsRefused();
    void cancelConditions();
    void editCustomer();
    void showCustomerList();
    void updateCustomer();
    void cancelCustomer();

    void selectOptionFor(const QString &type);
    QString chosenType() const;
    void restoreBoxesFromLabels(const QList<QPair<QLineEdit *, QLabel *>> &pairs);

    // displayBeforeCommit switches to Display inside the transaction, before commit; the
    // conditions frame passes true, the others switch to Display after a successful return.
    bool saveFrame(Mode editing, const std::function<void()> &writeOwnColumns, bool displayBeforeCommit);
    QStringList boundColumnsOf(Mode editing) const;
    QStringList checkedColumnsOf(Mode editing) const;
    void showStoredListing();
    void recoverFromFailedSave(bool browserWritten);
    void tellUpdateFailed(const QString &text, const QString &title);

    shell::RecordBar *m_browser = nullptr;
    FrameModes m_modes;
    // Raised only while saveFrame runs; followCurrentRow returns at once while it is set, so a
    // reposition during the save does not touch the price or the type options.
    bool m_saving = false;
    std::optional<store::StoreError> m_failure; // why the last save failed
    // In build order; boundColumnsOf filters it by frame to get the columns an Update writes, and
    // recoverFromFailedSave uses it to put the typed texts back after a requery.
    QList<BoundBox> m_boundBoxes;

    QLabel *m_estateAddress = nullptr;
    QLabel *m_estateState = nullptr;
    QLabel *m_estateCity = nullptr;
    QLabel *m_estateType = nullptr;
    QLineEdit *m_estateAddressBox = nullptr;
    QLineEdit *m_estateStateBox = nullptr;
    QLineEdit *m_estateCityBox = nullptr;
    QRadioButton *m_forSale = nullptr;
    // chosenType answers For Rent only when this option is checked; any other state is saved as
    // For Sale.
    QRadioButton *m_forRent = nullptr;

    QLabel *m_price = nullptr;
    QLabel *m_details = nullptr;
    QLineEdit *m_priceBox = nullptr;
    QLineEdit *m_detailsBox = nullptr;

    // The six customer boxes with their labels, in row order: Back copies each label into its box,
    // editCustomer focuses the first box, and the picker fills the boxes in this order.
    QList<QPair<QLineEdit *, QLabel *>> m_customerFields;
};
