#include "shell/PriceBox.h"

#include "shell/Regional.h"

#include <QFocusEvent>
#include <QLineEdit>

namespace shell {

PriceBox::PriceBox(QLineEdit *box)
    : QObject(box)
{
    box->installEventFilter(this);
}

void PriceBox::attach(QLineEdit *box)
{
    new PriceBox(box);
}

void PriceBox::format(QLineEdit *box)
{
    if (const auto amount = Regional::readAmount(box->text()))
        box->setText(Regional::currencyText(*amount)); // shown whole, also past the box's limit
}

QString PriceBox::refusal(const QString &text)
{
    if (Regional::isTooLarge(text))
        return QStringLiteral("The price is too large to be stored! Please enter a smaller amount.");
    if (!Regional::isNumeric(text))
        return QStringLiteral("Please enter the price as a numeric value!");
    return QString();
}

bool PriceBox::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusOut) {
        // Only a move to another control of the window leaves the box; the window losing
        // its activation (a message box, another program) does not.
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            format(static_cast<QLineEdit *>(watched));
    }
    return QObject::eventFilter(watched, event);
}

} // namespace shell
