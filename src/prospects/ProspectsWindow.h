#pragma once

#include "store/Prospects.h"

#include <QDialog>

class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QStandardItemModel;
class QTreeView;
class QTreeWidget;

// Tools → Prospects…: the people the agency looks for a listing for. A list of prospects with
// a search box (name or phone), and a form to add, edit and close a prospect and its wishes; a
// wish's matching listings open from it. Closing keeps a prospect and its wishes for their
// history; a closed wish matches nothing.
class ProspectsWindow : public QDialog {
    Q_OBJECT
public:
    // Shows the prospect `prospectId` when given, else the first of the list.
    explicit ProspectsWindow(QWidget *owner, qint64 prospectId = 0);

    void newProspect();
    // False when it did not save (a refused entry, a failure, another desk's change).
    bool saveProspect();
    void closeProspect();
    void newWish();
    void closeWish();
    void addPlace();
    void removePlace();
    void showMatches();

protected:
    // Closing (Done, Escape, the title bar) asks first about changes not saved yet.
    void reject() override;

private:
    QWidget *buildList();
    QWidget *buildProspectForm();
    QWidget *buildWishForm();

    void reloadList(qint64 selectedId);
    void showFoundLines();
    void prospectChosen();
    void showProspect(const store::Prospect &prospect);
    void showWishes();
    void wishChosen();
    void showWish();
    bool takeWishFromForm();
    bool takeProspectFromForm();
    void enableCommands();
    bool hasUnsavedChanges() const;
    bool currentWishDiffers() const;
    // Asks whether to save changes not saved yet; false when the user would rather stay.
    bool settleUnsavedChanges();

    QList<store::ProspectLine> m_lines;
    store::Prospect m_prospect;
    store::Prospect m_shown; // as read or made new, before any edit
    int m_wish = -1;         // the wish the form shows, in m_prospect.wishes
    bool m_showing = false;
    bool m_readAgain = false; // the next choice of a prospect reads it as stored, without asking

    QLineEdit *m_search = nullptr;
    QTreeView *m_list = nullptr;
    QStandardItemModel *m_model = nullptr;
    QLineEdit *m_firstName = nullptr;
    QLineEdit *m_lastName = nullptr;
    QLineEdit *m_phone1 = nullptr;
    QLineEdit *m_phone2 = nullptr;
    QLineEdit *m_email = nullptr;
    QLineEdit *m_note = nullptr;
    QTreeWidget *m_wishes = nullptr;
    QRadioButton *m_forRent = nullptr;
    QRadioButton *m_forSale = nullptr;
    QListWidget *m_places = nullptr;
    QLineEdit *m_state = nullptr;
    QLineEdit *m_city = nullptr;
    QLineEdit *m_priceFrom = nullptr;
    QLineEdit *m_priceTo = nullptr;
    QLineEdit *m_words = nullptr;
    QPushButton *m_closeProspect = nullptr;
    QPushButton *m_closeWish = nullptr;
    QPushButton *m_matches = nullptr;
    QWidget *m_wishForm = nullptr;
};
