/*
 * Fills the name-to-factory table of shell::Windows and installs two hooks: the table export and
 * the brochure offer. Each factory receives the owner widget and a WindowArgs, and only the
 * listing browsers and the pictures window read args.estateId. main and the self-test both call
 * this before building MainForm, so every name is known before the first window is opened by name.
 */
#include "app/WindowList.h"

#include "brochure/AgencyDetailsWindow.h"
#include "brochure/Brochure.h"
#include "browse/ListingBrowser.h"
#include "closing/DeleteRecord.h"
#include "export/ExportCommands.h"
#include "legacy/ImportOldDatabase.h"
#include "pictures/KelvoraPictures.h"
#include "pictures/RemovePicture.h"
#include "prospects/ProspectsWindow.h"
#include "pictures/UploadPicture.h"
#include "records/EditRecord.h"
#include "records/NewRecord.h"
#include "report/MonthlyReport.h"
#include "search/SearchRecords.h"
#include "shell/BrochureOffer.h"
#include "shell/ExportTable.h"
#include "shell/Windows.h"

using shell::WindowArgs;
using shell::Windows;

// Each subsystem's windows, under the names the main window and the listing browsers
// open them by.
void registerWindows()
{
    shell::TableExport::install(&listexport::ExportCommands::exportTable);
    // The brochure is parented to the main window when one is set, else to the caller's widget; it
    // runs modally on the stack and is destroyed when the lambda returns.
    shell::BrochureOffer::install([](QWidget *parent, const QList<qint64> &estateIds) {
        Brochure window(estateIds, Windows::mainWindow() ? Windows::mainWindow() : parent);
        Windows::runModal(&window);
    });
    // Each factory returns a new widget parented to owner, and nothing here keeps a pointer to it.
    Windows::add(QStringLiteral("NewRecord"), [](QWidget *owner, const WindowArgs &) { return new NewRecord(owner); });
    Windows::add(QStringLiteral("KelvoraForRent"), [](QWidget *owner, const WindowArgs &args) {
        // An estate id of 0 means no particular listing; any other id makes the new browser show
        // that estate, the same in both browsers.
        ListingBrowser *browser = ListingBrowser::forRent(owner);
        if (args.estateId != 0)
            browser->showEstate(args.estateId);
        return browser;
    });
    Windows::add(QStringLiteral("KelvoraForSale"), [](QWidget *owner, const WindowArgs &args) {
        ListingBrowser *browser = ListingBrowser::forSale(owner);
        if (args.estateId != 0)
            browser->showEstate(args.estateId);
        return browser;
    });
    Windows::add(QStringLiteral("EditRecord"),
                 [](QWidget *owner, const WindowArgs &) { return new EditRecord(owner); });
    Windows::add(QStringLiteral("UploadPicture"),
                 [](QWidget *owner, const WindowArgs &) { return new UploadPicture(owner); });
    Windows::add(QStringLiteral("RemovePicture"),
                 [](QWidget *owner, const WindowArgs &) { return new RemovePicture(owner); });
    Windows::add(QStringLiteral("KelvoraPictures"),
                 [](QWidget *owner, const WindowArgs &args) { return new KelvoraPictures(args.estateId, owner); });
    Windows::add(QStringLiteral("DeleteRecord"),
                 [](QWidget *owner, const WindowArgs &) { return new DeleteRecord(owner); });
    Windows::add(QStringLiteral("SearchRecords"),
                 [](QWidget *owner, const WindowArgs &) { return new SearchRecords(owner); });
    Windows::add(QStringLiteral("MonthlyReport"),
                 [](QWidget *owner, const WindowArgs &) { return new MonthlyReport(owner); });
    Windows::add(QStringLiteral("AgencyDetails"),
                 [](QWidget *owner, const WindowArgs &) { return new AgencyDetailsWindow(owner); });
    Windows::add(QStringLiteral("Prospects"),
                 [](QWidget *owner, const WindowArgs &) { return new ProspectsWindow(owner); });
    Windows::add(QStringLiteral("ImportOldDatabase"),
                 [](QWidget *owner, const WindowArgs &) { return new ImportOldDatabase(owner); });
}
