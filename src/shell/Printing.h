#pragma once

#include <QImage>
#include <QString>
#include <memory>

class QWidget;

namespace shell {

// Sends an image to the default printer. Tests install a double that keeps the images.
class PrintService {
public:
    virtual ~PrintService() = default;
    // False when there is no default printer or the printer fails.
    virtual bool printImage(const QImage &image) = 0;
};

class Printing {
public:
    // Prints the widget's image, every control as shown; false on failure.
    static bool printWidget(QWidget *widget);
    // Prints, and on failure shows "There is an error occured when printing!" titled
    // "Print Error Occured". Returns whether it printed.
    static bool printWidgetOrReport(QWidget *widget);
    static void reportFailure(QWidget *parent = nullptr);

    static void install(std::unique_ptr<PrintService> service);
    static PrintService &service();
};

} // namespace shell
