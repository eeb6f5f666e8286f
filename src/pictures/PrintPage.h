#pragma once

#include "pictures/PictureFile.h"

#include <QDialog>
#include <QImage>

#include "shell/Printing.h"

class QLabel;

// A white page, shown maximised, with one picture at its own size in the top left of the
// picture box, cut off at the box's edges. Opening it prints it once; it stays until the
// user closes it.
class PrintPage : public QDialog {
    Q_OBJECT
public:
    PrintPage(const QString &pictureName, QWidget *owner);

    // Opens the page for the kept picture of that name: prints it, then shows it until
    // closed. A picture that is missing or cannot be read is reported and neither printed
    // nor shown.
    static void open(const QString &pictureName, QWidget *owner);
    // Saves the page of the picture as a PDF without printing or showing it.
    static void saveAsPdf(const QString &pictureName, QWidget *owner);

    bool hasPicture() const { return m_picture.ok(); }
    // Prints the page's image as it will be shown; reports a failure.
    bool printPage();
    // The page from its top left corner to the picture box's far corner.
    shell::Printout printout();

private:
    QString m_pictureName;
    pictures::PictureFile::Read m_picture;
    QLabel *m_box = nullptr;
};
