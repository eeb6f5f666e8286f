#include "app/WindowList.h"

#include "browse/ListingBrowser.h"
#include "closing/DeleteRecord.h"
#include "report/MonthlyReport.h"
#include "pictures/KelvoraPictures.h"
#include "pictures/RemovePicture.h"
#include "pictures/UploadPicture.h"
#include "records/EditRecord.h"
#include "records/NewRecord.h"
#include "search/SearchRecords.h"
#include "shell/Windows.h"

// Each subsystem's windows, under the names the main window opens them by:
// "NewRecord", "KelvoraForRent", "KelvoraForSale", "EditRecord", "UploadPicture",
// "RemovePicture", "DeleteRecord", "SearchRecords", "MonthlyReport", and the picture
// viewer "KelvoraPictures" that the listing browsers open.
void registerWindows()
{
    shell::Windows::add("KelvoraForRent", [](QWidget *owner, const shell::WindowArgs &) {
        return ListingBrowser::forRent(owner);
    });
    shell::Windows::add("KelvoraForSale", [](QWidget *owner, const shell::WindowArgs &) {
        return ListingBrowser::forSale(owner);
    });
    shell::Windows::add("DeleteRecord",
                        [](QWidget *owner, const shell::WindowArgs &) { return new DeleteRecord(owner); });
    shell::Windows::add("MonthlyReport",
                        [](QWidget *owner, const shell::WindowArgs &) { return new MonthlyReport(owner); });
    using shell::WindowArgs;
    shell::Windows::add("UploadPicture", [](QWidget *owner, const WindowArgs &) { return new UploadPicture(owner); });
    shell::Windows::add("RemovePicture", [](QWidget *owner, const WindowArgs &) { return new RemovePicture(owner); });
    shell::Windows::add("KelvoraPictures", [](QWidget *owner, const WindowArgs &args) {
        return new KelvoraPictures(args.estateId, owner);
    });
    shell::Windows::add("EditRecord", [](QWidget *owner, const shell::WindowArgs &) { return new EditRecord(owner); });
    shell::Windows::add(QStringLiteral("NewRecord"),
                        [](QWidget *owner, const shell::WindowArgs &) { return new NewRecord(owner); });
    shell::Windows::add(QStringLiteral("SearchRecords"),
                        [](QWidget *owner, const shell::WindowArgs &) { return new SearchRecords(owner); });
}
