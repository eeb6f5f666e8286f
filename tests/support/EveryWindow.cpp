/*
 * Opens each named dialog of the program over a prepared ProgramFolder, with the recording doubles
 * installed, so a test can inspect the dialog while it is visible. Most windows go through
 * shell::Windows::open, with a modal runner swapped in that shows, checks and hides the dialog.
 * Four are built directly from their constructors. The destructor takes the runner, the registered
 * windows and the main window back out of shell::Windows.
 */
#include "EveryWindow.h"

#include "app/WindowList.h"
#include "brochure/Brochure.h"
#include "browse/CustomerInformations.h"
#include "pictures/PrintPage.h"
#include "records/CustomerList.h"
#include "shell/Windows.h"

#include <QDialog>
#include <QDir>
#include <QHash>
#include <QImage>
#include <QTest>

namespace testsupport {

EveryWindow::EveryWindow()
    : m_folder(std::make_unique<ProgramFolder>())
{
    EstateRow forRent;
    forRent.type = QStringLiteral("For Rent");
    // m_estate keeps the id of the "For Rent" listing. It is the id handed to windows that need a
    // record, and the picture record attaches to it. The second listing keeps default fields.
    m_estate = m_folder->addListing(forRent);
    m_folder->addListing();
    m_folder->addPictureRecord(m_estate, QStringLiteral("house.png"));
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    // The image is written under the same name the picture record and PrintPage use, so windows
    // that load it find a real 64x48 file.
    picture.save(QDir(m_folder->picturesFolder()).filePath(QStringLiteral("house.png")));
    m_folder->addReportEntry(QDate(2005, 3, 14), QStringLiteral("For Rent"), store::Money::fromUnits(900));
    // The doubles are in place before any window is registered or opened, so messages and printing
    // from the windows reach the recorders.
    m_doubles = std::make_unique<ServiceDoubles>();
    registerWindows();
    shell::Windows::setMainWindow(&m_owner);
}

EveryWindow::~EveryWindow()
{
    shell::Windows::setModalRunner({});
    shell::Windows::clear();
    shell::Windows::setMainWindow(nullptr);
}

QStringList EveryWindow::names()
{
    return {QStringLiteral("NewRecord"),         QStringLiteral("KelvoraForRent"),
            QStringLiteral("KelvoraForSale"),    QStringLiteral("EditRecord"),
            QStringLiteral("UploadPicture"),     QStringLiteral("RemovePicture"),
            QStringLiteral("KelvoraPictures"),   QStringLiteral("DeleteRecord"),
            QStringLiteral("SearchRecords"),     QStringLiteral("MonthlyReport"),
            QStringLiteral("ImportOldDatabase"), QStringLiteral("Prospects"),
            QStringLiteral("AgencyDetails"),     QStringLiteral("Brochure"),
            QStringLiteral("CustomerList"),      QStringLiteral("CustomerInformations"),
            QStringLiteral("PrintPage")};
}

bool EveryWindow::show(const QString &name, const std::function<void(QDialog *)> &check)
{
    bool checked = false;
    auto showAndCheck = [&](QDialog *dialog) {
        dialog->show();
        // check runs only when the dialog is actually exposed; otherwise checked stays false and
        // show reports failure.
        if (QTest::qWaitForWindowExposed(dialog)) {
            check(dialog);
            checked = true;
        }
        dialog->hide();
    };
    const QHash<QString, std::function<QDialog *()>> others{
        {QStringLiteral("CustomerList"),
         [this] { return new CustomerList(CustomerList::Target::NewRecord, &m_owner); }},
        {QStringLiteral("CustomerInformations"), [this] { return new CustomerInformations(m_estate, &m_owner); }},
        {QStringLiteral("PrintPage"), [this] { return new PrintPage(QStringLiteral("house.png"), &m_owner); }},
        {QStringLiteral("Brochure"), [this] { return new Brochure({m_estate}, &m_owner); }},
    };
    if (others.contains(name)) {
        // The unique_ptr deletes the dialog when show returns, after showAndCheck has hidden it.
        std::unique_ptr<QDialog> window(others.value(name)());
        showAndCheck(window.get());
        return checked;
    }
    // From here on, every modal window opened through shell::Windows is handed to showAndCheck.
    // The runner stays set until the destructor clears it.
    shell::Windows::setModalRunner(showAndCheck);
    shell::WindowArgs args;
    args.estateId = m_estate;
    // The order matters: open runs first and sets checked through the runner, then checked is
    // read. Both must hold for true.
    return shell::Windows::open(name, &m_owner, args) && checked;
}

} // namespace testsupport
