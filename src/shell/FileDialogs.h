#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace shell {

// Asks for a file to save to or open. The program shows the desktop's file dialog; tests
// install a chooser that answers without one. An empty answer means the user cancelled.
class FileDialogs {
public:
    enum class Purpose { Save, Open };
    using Chooser =
        std::function<QString(Purpose purpose, const QString &title, const QString &suggested, const QString &filter)>;

    static QString saveFile(QWidget *parent, const QString &title, const QString &suggested, const QString &filter);
    static QString openFile(QWidget *parent, const QString &title, const QString &folder, const QString &filter);
    static void setChooser(Chooser chooser); // an empty chooser restores the real dialogs
};

} // namespace shell
