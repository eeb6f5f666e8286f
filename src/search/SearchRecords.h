#pragma once

#include <QDialog>

class EstateListModel;
class QLineEdit;
class QRadioButton;
class QTreeView;

namespace store {
class EstateResult;
}

// "Search & List Records": finds estates by one of five criteria, lists every estate, and
// sorts the list by the text of a clicked column; a click on "ID" or "PRICE" lists every
// estate again in number or price order. Reads only.
class SearchRecords : public QDialog {
    Q_OBJECT
public:
    static constexpr int CriteriaCount = 5;

    explicit SearchRecords(QWidget *owner);

    void search();
    void listAll();
    // What a click on the list's column header does (column counted from 0).
    void sortByHeader(int column);

    // The list's sort settings: the column it sorts by and whether it sorts by itself.
    int sortKey() const { return m_sortKey; }
    bool sortsAutomatically() const { return m_sortsAutomatically; }

private:
    void buildCriteriaFrame();
    void buildResultsFrame();

    int chosenCriterion() const;
    // The estates of the list's selected rows, in the order the list shows them.
    QList<qint64> selectedEstates() const;
    void emptyKeywordsBut(int criterion);
    bool showMatches(int criterion, const QString &keyword);

    bool ListAllById();
    bool ListAllByPrice();
    bool listEveryEstate(store::EstateResult (*open)());
    bool fillList(store::EstateResult &result);

    QRadioButton *m_options[CriteriaCount] = {};
    QLineEdit *m_keywords[CriteriaCount] = {};
    QTreeView *m_list = nullptr;
    EstateListModel *m_model = nullptr;
    int m_sortKey = 0;
    bool m_sortsAutomatically = false;
};
