#pragma once

#include <QObject>
#include <QString>

class QLineEdit;

namespace shell {

// The price box of the entry and editing windows: when it loses the focus to another
// control of its window, a numeric text becomes the same amount in the currency format.
class PriceBox : public QObject {
    Q_OBJECT
public:
    // Gives `box` the behaviour; the watcher lives as long as the box.
    static void attach(QLineEdit *box);
    // Formats the box's text now when it is numeric; otherwise leaves it as typed.
    static void format(QLineEdit *box);
    // The warning a price text is refused with when a listing is saved: an empty or
    // non-numeric text, or an amount too large to store. Empty when the text is an amount.
    static QString refusal(const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit PriceBox(QLineEdit *box);
};

} // namespace shell
