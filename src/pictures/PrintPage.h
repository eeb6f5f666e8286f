#pragma once

#include "pictures/PictureFile.h"

#include <QDialog>
#include <functional>
#include <optional>

#include "shell/Printing.h"

class QLabel;
namespace pictures {
class PictureLoader;
}

// A white page, shown maximised, with one picture in the top left of the picture box: at its
// own size when it fits the box, otherwise scaled down to fit it, keeping its proportions.
// The picture is read while the page is shown ("Loading…" in its place meanwhile); the page
// prints itself once when the picture has come, and stays until the user closes it.
class PrintPage : public QDialog {
    Q_OBJECT
public:
    PrintPage(const QString &pictureName, QWidget *owner);
    ~PrintPage() override;

    // Opens the page for the kept picture of that name: shows it until closed and prints it
    // when its picture has come. A picture that is missing or cannot be read is reported and
    // neither printed nor shown (the page closes when its picture turns out unreadable).
    static void open(const QString &pictureName, QWidget *owner);
    // Saves the page of the picture as a PDF, once its picture has come, without printing or
    // showing it.
    static void saveAsPdf(const QString &pictureName, QWidget *owner);

    // Whether the picture has come and shows on the page.
    bool hasPicture() const { return m_hasPicture; }
    // Whether the picture is still being read.
    bool isLoading() const;
    // Prints the page's image as it is shown; reports a failure.
    bool printPage();
    // The page from its top left corner to the picture box's far corner.
    shell::Printout printout();

private:
    void showPicture(const pictures::PictureFile::Read &picture);

    QString m_pictureName;
    QLabel *m_box = nullptr;
    pictures::PictureLoader *m_loader = nullptr;
    bool m_hasPicture = false;
    std::optional<pictures::PictureFile::Read> m_unreadable; // known at once: missing, not reached
    std::function<void()> m_whenShown;                       // what to do once the picture shows on the page
    std::function<void()> m_whenUnusable;                    // what to do once the picture turns out unreadable
};
