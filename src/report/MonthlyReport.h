#pragma once

#include <QDialog>

class QComboBox;
class QPushButton;

// "Monthly Report": the month and the year of a monthly report; OK opens the report page.
class MonthlyReport : public QDialog {
    Q_OBJECT
public:
    explicit MonthlyReport(QWidget *owner);

    // What cmdCreateReport does: asks for a month and a year while either is still at its
    // first text, otherwise shows the report page for the chosen ones.
    void createReport();

private:
    void buildControls();
    QComboBox *choiceBox(QWidget *frame, const QString &name, const QString &firstText, int left);
    void fillYearList();

    QComboBox *m_month = nullptr;
    QComboBox *m_year = nullptr;
};
