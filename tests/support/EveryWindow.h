#pragma once

#include "Doubles.h"
#include "ProgramFolder.h"

#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>

class QDialog;

namespace testsupport {

// Every dialog window of the program, each opened as the program opens it, over a program
// folder that gives each something to show (two listings, a picture, a report entry).
class EveryWindow {
public:
    EveryWindow();
    ~EveryWindow();

    static QStringList names();
    // Opens the window, shows it, runs `check` on it while it is shown and closes it; false
    // when it could not be opened or shown.
    bool show(const QString &name, const std::function<void(QDialog *)> &check);

    QWidget &owner() { return m_owner; }

private:
    QWidget m_owner;
    std::unique_ptr<ProgramFolder> m_folder;
    std::unique_ptr<ServiceDoubles> m_doubles;
    qint64 m_estate = 0;
};

} // namespace testsupport
