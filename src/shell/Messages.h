#pragma once

#include <QHash>
#include <QString>
#include <memory>

class QWidget;
namespace store {
class StoreError;
}

namespace shell {

enum class Buttons { Ok, OkCancel, YesNoCancel };
enum class Answer { Ok, Cancel, Yes, No };

// Shows a message box and returns the button pressed. The program uses real boxes;
// tests install a recording double.
class MessageService {
public:
    virtual ~MessageService() = default;
    virtual Answer ask(QWidget *parent, const QString &text, const QString &title, Buttons buttons) = 0;
};

class Messages {
public:
    // An empty title shows the program's title "Kelvora".
    static Answer show(const QString &text, const QString &title = QString(), Buttons buttons = Buttons::Ok,
                       QWidget *parent = nullptr);
    // The usual failure form: "Error Description: " + message, titled "Error".
    static void showError(const QString &message, QWidget *parent = nullptr);
    // The same for a failure of the store; what another desk did to the listing meanwhile is
    // told in its own words, titled "Error" too.
    static void showError(const store::StoreError &error, QWidget *parent = nullptr);
    // The same for a failed save, in the user's words where the engine refused a text as
    // too long: the field as the window labels it (`captions` by column) and its limit.
    static void showError(const store::StoreError &error, const QHash<QString, QString> &captions,
                          QWidget *parent = nullptr);

    static void install(std::unique_ptr<MessageService> service);
    static MessageService &service();
};

} // namespace shell
