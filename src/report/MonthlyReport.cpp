/*
 * A small fixed-size dialog where the user picks or types a month and a year; its OK button opens
 * the monthly report page for them. The constructor builds the controls first and then fills the
 * year list from the store, since that needs the year box. Both boxes start with no item chosen
 * and a prompt as their edit text, and createReport compares the current texts with those prompts
 * to tell whether a choice has been made.
 */
#include "report/MonthlyReport.h"

#include "report/MonthlyReportPrintPage.h"
#include "report/ReportMonths.h"
#include "shell/Appearance.h"
#include "shell/Messages.h"
#include "shell/ScreenFit.h"
#include "shell/Windows.h"
#include "store/ReportEntries.h"
#include "store/StoreError.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <memory>

using namespace shell;
using Appearance::twipRect;

namespace {

const QString SelectMonth = QStringLiteral("Select Month");
const QString SelectYear = QStringLiteral("Select Year");

// No item chosen, the box showing its first text from its beginning.
void showFirstText(QComboBox *box, const QString &text)
{
    // The index is cleared before the text is set, so the prompt shows as typed text rather than
    // as a list item; the cursor at 0 shows a long text from its start.
    box->setCurrentIndex(-1);
    box->setEditText(text);
    box->lineEdit()->setCursorPosition(0);
}

} // namespace

MonthlyReport::MonthlyReport(QWidget *owner)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("MonthlyReport"));
    setWindowTitle(QStringLiteral("Monthly Report"));
    Appearance::useWindowBackground(this);
    setFixedSize(Appearance::twips(3555), Appearance::twips(1950));
    buildControls();
    ScreenFit::keepOnScreen(this);
    fillYearList();
}

QComboBox *MonthlyReport::choiceBox(QWidget *frame, const QString &name, const QString &firstText, int left)
{
    auto *box = new QComboBox(frame);
    box->setObjectName(name);
    box->setEditable(true);
    // A typed text stays only in the edit field, and createReport reads currentText, so a typed
    // month or year is still used.
    box->setInsertPolicy(QComboBox::NoInsert); // a typed text never joins the list
    box->setGeometry(twipRect(left, 720, 1455, 315));
    box->setFont(Appearance::sansFont(8.25));
    QPalette palette = box->palette();
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Text, Qt::black);
    box->setPalette(palette);
    showFirstText(box, firstText);
    return box;
}

void MonthlyReport::buildControls()
{
    auto *frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("Frame1"));
    frame->setFrameShape(QFrame::NoFrame);
    frame->setGeometry(twipRect(120, 0, 3375, 1815));
    Appearance::useWindowBackground(frame);

    auto *prompt = new QLabel(QStringLiteral("Select Month and Year to create Report"), frame);
    prompt->setObjectName(QStringLiteral("Label2"));
    prompt->setGeometry(twipRect(0, 120, 3255, 495));
    prompt->setFont(Appearance::sansFont(8.25, true));
    prompt->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    prompt->setWordWrap(true);
    Appearance::styleWarningLabel(prompt);

    m_month = choiceBox(frame, QStringLiteral("cmbMonth"), SelectMonth, 120);
    m_month->insertItems(0, ReportMonths::listItems());
    // Inserting items into an empty box selects the first one, so the prompt is shown again
    // afterwards.
    showFirstText(m_month, SelectMonth);
    m_year = choiceBox(frame, QStringLiteral("cmbYear"), SelectYear, 1800);

    auto *ok = new QPushButton(QStringLiteral("OK"), frame);
    ok->setObjectName(QStringLiteral("cmdCreateReport"));
    ok->setGeometry(twipRect(800, 1320, 1815, 495));
    ok->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, &MonthlyReport::createReport);

    setTabOrder(m_month, m_year);
    setTabOrder(m_year, ok);
}

void MonthlyReport::fillYearList()
{
    QList<int> years;
    try {
        // On a store error the message is shown and the list stays empty, with the prompt that
        // choiceBox already set.
        years = store::ReportEntries::years();
    } catch (const store::StoreError &error) {
        Messages::showError(error.message(), this);
        return;
    }
    for (int year : years)
        m_year->addItem(QString::number(year));
    // Adding the years selected the first one; this puts the prompt back.
    showFirstText(m_year, SelectYear);
}

void MonthlyReport::createReport()
{
    const QString month = m_month->currentText();
    const QString year = m_year->currentText();
    // Only the exact prompt counts as no choice; any other text goes on to the report page, where
    // MonthReport::read reports a month or year it cannot read.
    if (month == SelectMonth || year == SelectYear) {
        Messages::show(QStringLiteral("Please select a month and a year to create a monthly report!"),
                       QStringLiteral("Message"), Buttons::Ok, this);
        return;
    }
    // The report page belongs to the main window when there is one, otherwise to this dialog.
    QWidget *owner = Windows::mainWindow() ? Windows::mainWindow() : this;
    // The page is deleted when this method returns, after runModal has finished with it.
    const auto page = std::make_unique<MonthlyReportPrintPage>(month, year, owner);
    Windows::runModal(page.get());
}
