#include "app/WindowList.h"

#include "search/SearchRecords.h"
#include "shell/Windows.h"

// Each subsystem's windows, under the names the main window opens them by:
// "NewRecord", "KelvoraForRent", "KelvoraForSale", "EditRecord", "UploadPicture",
// "RemovePicture", "DeleteRecord", "SearchRecords", "MonthlyReport", and the picture
// viewer "KelvoraPictures" that the listing browsers open.
void registerWindows()
{
    shell::Windows::add(QStringLiteral("SearchRecords"),
                        [](QWidget *owner, const shell::WindowArgs &) { return new SearchRecords(owner); });
}
