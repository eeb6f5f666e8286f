#include "app/WindowList.h"

#include "pictures/KelvoraPictures.h"
#include "pictures/RemovePicture.h"
#include "pictures/UploadPicture.h"
#include "shell/Windows.h"

// Each subsystem's windows, under the names the main window opens them by:
// "NewRecord", "KelvoraForRent", "KelvoraForSale", "EditRecord", "UploadPicture",
// "RemovePicture", "DeleteRecord", "SearchRecords", "MonthlyReport", and the picture
// viewer "KelvoraPictures" that the listing browsers open.
void registerWindows()
{
    using shell::WindowArgs;
    shell::Windows::add("UploadPicture", [](QWidget *owner, const WindowArgs &) { return new UploadPicture(owner); });
    shell::Windows::add("RemovePicture", [](QWidget *owner, const WindowArgs &) { return new RemovePicture(owner); });
    shell::Windows::add("KelvoraPictures", [](QWidget *owner, const WindowArgs &args) {
        return new KelvoraPictures(args.estateId, owner);
    });
}
