/*
 * Shows messages through one replaceable MessageService, by default a QMessageBox-based one kept
 * in a function-local static. show fills in the default title. The showError overloads turn store
 * failures into user text, and a too-long text becomes the field's caption and limit when the
 * window supplies a caption for that column. Installing null brings back the box service.
 */
#include "shell/Messages.h"

#include "store/StoreError.h"

#include <QApplication>
#include <QMessageBox>
#include <cstdio>

namespace shell {

namespace {

class BoxMessages : public MessageService {
public:
    Answer ask(QWidget *parent, const QString &text, const QString &title, Buttons buttons) override
    {
        // Also on standard error, for the session's log (and a test that runs the program).
        std::fprintf(stderr, "Kelvora: %s: %s\n", qPrintable(title), qPrintable(text));
        std::fflush(stderr);
        // With no parent given, the box goes over the active modal window when there is one, so it
        // stays above an open dialog, and otherwise over the active window.
        if (!parent)
            parent =
                QApplication::activeModalWidget() ? QApplication::activeModalWidget() : QApplication::activeWindow();
        QMessageBox box(parent);
        box.setWindowTitle(title);
        box.setText(text);
        switch (buttons) {
        case Buttons::Ok:
            box.setStandardButtons(QMessageBox::Ok);
            break;
        case Buttons::OkCancel:
            box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
            // Escape answers Cancel rather than closing with no button.
            box.setEscapeButton(QMessageBox::Cancel);
            break;
        case Buttons::YesNoCancel:
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
            box.setEscapeButton(QMessageBox::Cancel); // closing the box counts as Cancel
            break;
        }
        switch (box.exec()) {
        case QMessageBox::Ok:
            return Answer::Ok;
        case QMessageBox::Yes:
            return Answer::Yes;
        case QMessageBox::No:
            return Answer::No;
        // Any other result, such as closing a box that has only Ok, reads as Ok for that box and
        // as Cancel for the others.
        default:
            return buttons == Buttons::Ok ? Answer::Ok : Answer::Cancel;
        }
    }
};

std::unique_ptr<MessageService> &installed()
{
    // Created on first use, so a program that installs nothing still gets real boxes.
    static std::unique_ptr<MessageService> service = std::make_unique<BoxMessages>();
    return service;
}

} // namespace

Answer Messages::show(const QString &text, const QString &title, Buttons buttons, QWidget *parent)
{
    const QString shownTitle = title.isEmpty() ? QStringLiteral("Kelvora") : title;
    return service().ask(parent, text, shownTitle, buttons);
}

void Messages::showError(const QString &message, QWidget *parent)
{
    show(QStringLiteral("Error Description: ") + message, QStringLiteral("Error"), Buttons::Ok, parent);
}

void Messages::showError(const store::StoreError &error, QWidget *parent)
{
    showError(error, {}, parent);
}

void Messages::showError(const store::StoreError &error, const QHash<QString, QString> &captions, QWidget *parent)
{
    // A conflict with another desk's change is shown in the store's own words, without the "Error
    // Description: " prefix.
    if (error.isDeskConflict()) {
        show(error.message(), QStringLiteral("Error"), Buttons::Ok, parent);
        return;
    }
    const auto tooLong = error.tooLong();
    // Captions are looked up by the column name in upper case, so the keys in the map must be in
    // upper case.
    const QString caption = tooLong ? captions.value(tooLong->column.toUpper()) : QString();
    // When the failure is not a too-long refusal, or the column has no caption, the store's
    // message is shown unchanged.
    if (!tooLong || caption.isEmpty()) {
        showError(error.message(), parent);
        return;
    }
    // A caption that already ends in a colon is kept as it is; otherwise " :" is added. For
    // example, "Street" with a limit of 40 gives "Street : at most 40 characters".
    const QString field =
        caption.trimmed().endsWith(QLatin1Char(':')) ? caption.trimmed() : caption.trimmed() + QStringLiteral(" :");
    showError(QStringLiteral("%1 at most %2 characters").arg(field).arg(tooLong->limit), parent);
}

void Messages::install(std::unique_ptr<MessageService> service)
{
    installed() = service ? std::move(service) : std::make_unique<BoxMessages>();
}

MessageService &Messages::service()
{
    // Never null: the static starts with a box service, and install replaces a null service with a
    // new box service.
    return *installed();
}

} // namespace shell
