#pragma once

#include <QDialog>
#include <QList>
#include <QString>
#include <functional>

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
    enum class Mode { Display, EstateEditing, ConditionsEditing, CustomerEditing };

    explicit EditRecord(QWidget *owner = nullptr);

    Mode mode() const { return m_mode; }

private:
    // The controls of one frame that the modes show, hide or disable.
    struct Frame {
        Mode editing;
        QList<QWidget *> displays;     // shown unless the frame is in editing
        QList<QWidget *> editors;      // shown only while the frame is in editing
        QPushButton *edit = nullptr;   // hidden in editing, disabled while another frame is
        QList<QWidget *> editButtons;  // Update, Back (and Customer): shown only in editing
    };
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

    bool saveFrame(Mode editing, const std::function<void()> &writeOwnColumns, bool displayBeforeCommit);
    void keepOnlyEditsOf(Mode editing);
    void recoverFromFailedSave(bool browserWritten);
    void tellUpdateFailed(const QString &text, const QString &title);

    shell::RecordBar *m_browser = nullptr;
    Mode m_mode = Mode::Display;
    bool m_saving = false;
    QString m_machineFault; // the words for the last failed save's machine fault, if it was one
    QList<Frame> m_frames;
    QList<BoundBox> m_boundBoxes;

    QLabel *m_estateAddress = nullptr;
    QLabel *m_estateState = nullptr;
    QLabel *m_estateCity = nullptr;
    QLabel *m_estateType = nullptr;
    QLineEdit *m_estateAddressBox = nullptr;
    QLineEdit *m_estateStateBox = nullptr;
    QLineEdit *m_estateCityBox = nullptr;
    QRadioButton *m_forSale = nullptr;
    QRadioButton *m_forRent = nullptr;

    QLabel *m_price = nullptr;
    QLabel *m_details = nullptr;
    QLineEdit *m_priceBox = nullptr;
    QLineEdit *m_detailsBox = nullptr;

    QList<QPair<QLineEdit *, QLabel *>> m_customerFields;
};
