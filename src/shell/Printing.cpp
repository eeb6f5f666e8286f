#include "shell/Printing.h"

#include "shell/Messages.h"

#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QWidget>

namespace shell {

namespace {

class DefaultPrinter : public PrintService {
public:
    bool printImage(const QImage &image) override
    {
        const QPrinterInfo info = QPrinterInfo::defaultPrinter();
        if (info.isNull() || image.isNull())
            return false;
        QPrinter printer(info, QPrinter::HighResolution);
        QPainter painter;
        if (!painter.begin(&printer))
            return false;
        // The window's image at its screen size (96 pixels an inch), shrunk to the page
        // when it is larger.
        const QRect page = painter.viewport();
        const double toPrinter = printer.resolution() / 96.0;
        QSize size(qRound(image.width() * toPrinter), qRound(image.height() * toPrinter));
        if (size.width() > page.width() || size.height() > page.height())
            size.scale(page.size(), Qt::KeepAspectRatio);
        painter.setViewport(page.x(), page.y(), size.width(), size.height());
        painter.setWindow(image.rect());
        painter.drawImage(0, 0, image);
        return painter.end() && printer.printerState() != QPrinter::Error;
    }
};

std::unique_ptr<PrintService> &installed()
{
    static std::unique_ptr<PrintService> service = std::make_unique<DefaultPrinter>();
    return service;
}

} // namespace

bool Printing::printWidget(QWidget *widget)
{
    if (!widget)
        return false;
    return service().printImage(widget->grab().toImage());
}

bool Printing::printWidgetOrReport(QWidget *widget)
{
    if (printWidget(widget))
        return true;
    reportFailure(widget);
    return false;
}

void Printing::reportFailure(QWidget *parent)
{
    Messages::show(QStringLiteral("There is an error occured when printing!"), QStringLiteral("Print Error Occured"),
                   Buttons::Ok, parent);
}

void Printing::install(std::unique_ptr<PrintService> service)
{
    installed() = service ? std::move(service) : std::make_unique<DefaultPrinter>();
}

PrintService &Printing::service()
{
    return *installed();
}

} // namespace shell
