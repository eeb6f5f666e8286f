#pragma once

#include "shell/Printing.h"
#include "store/Money.h"
#include "report/MonthReport.h"

#include <QDialog>
#include <array>
#include <optional>

class QFrame;
class QLabel;
class ReportColumn;
class QToolButton;

// The printable page of one month's report entries: the estates rented, then the estates
// sold, each with its total, and the month's summary. Built once when it is made.
class MonthlyReportPrintPage : public QDialog {
    Q_OBJECT
public:
    // `monthText` and `yearText` as the user chose or typed them ("March ", "2005").
    MonthlyReportPrintPage(const QString &monthText, const QString &yearText, QWidget *owner);

    // What cmdPrint does: hides both buttons, prints the page and closes it; when printing
    // fails the page stays open, its buttons hidden.
    void printReport();
    // The sheet as it prints, on as many sheets as it needs; `leftOut` widgets are hidden
    // while it is drawn. Named "Kelvora – Monthly Report March 2004".
    shell::Printout printout(const QList<QWidget *> &leftOut = {});

private:
    struct Section {
        std::array<ReportColumn *, 5> columns{}; // date, address, city, state, price
    };

    void buildControls();
    QLabel *addLabel(const QString &name, const QString &caption, int x, int y, int width, int height,
                     const QFont &font);
    void setUpLabel(QLabel *label, const QString &name, int x, int y, int width, int height, const QFont &font);
    QLabel *addHeader(const QString &name, const QString &caption, int x, int y);
    ReportColumn *addColumn(const QString &name, int x, int y, bool black);
    QFrame *addLine(const QString &name, int x1, int x2, int y, int width);

    void build(const QString &monthText, const QString &yearText);
    // Lists the report's section in the page's section; the section's total, or nothing when
    // there is no section at all.
    std::optional<store::MoneyTotal> fillSection(const Section &section,
                                                 const std::optional<MonthReport::Section> &report);
    void placeSoldSection(int base);
    void placeSummary(int base2);
    void showTotals(std::optional<store::MoneyTotal> rented, std::optional<store::MoneyTotal> sold);
    void fitSheetToContents();
    QList<int> sheetBreaks() const;
    void buildContinuationHeading();
    // The title, and the section's name and column headers of the part of the sheet that
    // begins at `top`, above each sheet after the first.
    QWidget *continuationHeading(int top);

    QString m_monthText;
    QString m_yearText;
    QWidget *m_sheet = nullptr;

    QToolButton *m_print = nullptr;
    QToolButton *m_close = nullptr;
    QLabel *m_date = nullptr;
    QLabel *m_title = nullptr;
    Section m_rented;
    Section m_sold;
    QFrame *m_rentedTotalLine = nullptr;
    QLabel *m_rentedTotalText = nullptr;
    QLabel *m_rentedTotal = nullptr;
    QFrame *m_rentSeparator = nullptr;
    QLabel *m_soldHeading = nullptr;
    std::array<QLabel *, 5> m_soldHeaders{};
    QFrame *m_soldTotalLine = nullptr;
    QLabel *m_soldTotalText = nullptr;
    QLabel *m_soldTotal = nullptr;
    QFrame *m_soldSeparator = nullptr;
    QLabel *m_summary = nullptr;
    QLabel *m_summaryTotalText = nullptr;
    QLabel *m_summaryTotal = nullptr;
    QFrame *m_summaryLine1 = nullptr;
    QFrame *m_summaryLine2 = nullptr;

    QWidget *m_heading = nullptr;
    QLabel *m_headingTitle = nullptr;
    QLabel *m_headingSection = nullptr;
    QList<QLabel *> m_headingHeaders;
};
