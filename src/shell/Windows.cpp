/*
 * Keeps three process-wide values in function-local statics: the window factories by name, an
 * optional modal runner and the main window. open() builds a dialog from its factory, runs it
 * modally through runModal(), then deletes it.
 */
#include "shell/Windows.h"

#include <QDialog>
#include <QHash>
#include <QPointer>

namespace shell {

namespace {

QHash<QString, Windows::Factory> &factories()
{
    static QHash<QString, Windows::Factory> registry;
    return registry;
}

Windows::ModalRunner &modalRunner()
{
    static Windows::ModalRunner runner;
    return runner;
}

QPointer<QWidget> &theMainWindow()
{
    static QPointer<QWidget> window;
    return window;
}

} // namespace

void Windows::add(const QString &name, const Factory &factory)
{
    // insert replaces any factory already added under the same name.
    factories().insert(name, factory);
}

bool Windows::has(const QString &name)
{
    return factories().contains(name);
}

void Windows::clear()
{
    factories().clear();
}

bool Windows::open(const QString &name, QWidget *owner, const WindowArgs &args)
{
    const auto it = factories().constFind(name);
    if (it == factories().constEnd())
        return false;
    QDialog *window = (*it)(owner, args);
    // A factory may return no dialog; the name still counts as opened and true is returned.
    if (!window)
        return true;
    // The guard goes null if the dialog is destroyed while it runs, so the delete below is then a
    // no-op rather than a second delete.
    QPointer<QDialog> guard(window);
    runModal(window);
    delete guard.data();
    return true;
}

void Windows::runModal(QDialog *window)
{
    if (modalRunner())
        modalRunner()(window);
    else
        window->exec();
}

void Windows::setModalRunner(ModalRunner runner)
{
    modalRunner() = std::move(runner);
}

QWidget *Windows::mainWindow()
{
    return theMainWindow();
}

void Windows::setMainWindow(QWidget *window)
{
    theMainWindow() = window;
}

} // namespace shell
