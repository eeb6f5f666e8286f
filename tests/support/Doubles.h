#pragma once

#include "shell/Messages.h"
#include "shell/Printing.h"

#include <QImage>
#include <functional>
#include <QList>
#include <QString>

namespace testsupport {

// One message box as the program showed it.
struct ShownMessage {
    QString text;
    QString title;
    shell::Buttons buttons;
};

// Records every message box; answers from a script (default: OK for OK boxes, Cancel otherwise).
class RecordingMessages : public shell::MessageService {
public:
    shell::Answer ask(QWidget *parent, const QString &text, const QString &title, shell::Buttons buttons) override;

    QList<ShownMessage> shown;
    QList<shell::Answer> answers; // taken in order, one per box
    // Runs when a box is shown, before it answers (to look at the windows at that moment).
    std::function<void(const ShownMessage &)> onShow;

    bool isEmpty() const { return shown.isEmpty(); }
    const ShownMessage &last() const { return shown.constLast(); }
};

// Keeps the images the program printed; can be told to fail.
class RecordingPrinter : public shell::PrintService {
public:
    bool printImage(const QImage &image) override;

    QList<QImage> printed;
    bool fail = false;
};

// Installs both doubles for the lifetime of the object and restores the real services after.
class ServiceDoubles {
public:
    ServiceDoubles();
    ~ServiceDoubles();
    RecordingMessages *messages;
    RecordingPrinter *printer;
};

} // namespace testsupport
