#include "app/WindowList.h"

#include "browse/ListingBrowser.h"
#include "closing/DeleteRecord.h"
#include "report/MonthlyReport.h"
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
}
