/*
 * Sends save and open requests to an installed chooser or, when none is set, to QFileDialog's
 * static functions. The chooser lives in a function-local static, and it receives the purpose
 * instead of the parent widget.
 */
#include "shell/FileDialogs.h"

#include <QFileDialog>

namespace shell {

namespace {
FileDialogs::Chooser &installedChooser()
{
    static FileDialogs::Chooser chooser;
    return chooser;
}
} // namespace

QString FileDialogs::saveFile(QWidget *parent, const QString &title, const QString &suggested, const QString &filter)
{
    // An empty std::function tests false, so clearing the chooser makes every call fall back to
    // the desktop dialog.
    if (installedChooser())
        return installedChooser()(Purpose::Save, title, suggested, filter);
    return QFileDialog::getSaveFileName(parent, title, suggested, filter);
}

QString FileDialogs::openFile(QWidget *parent, const QString &title, const QString &folder, const QString &filter)
{
    if (installedChooser())
        return installedChooser()(Purpose::Open, title, folder, filter);
    return QFileDialog::getOpenFileName(parent, title, folder, filter);
}

void FileDialogs::setChooser(Chooser chooser)
{
    installedChooser() = std::move(chooser);
}

} // namespace shell
