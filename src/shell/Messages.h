#pragma once

#include <QString>
#include <memory>

class QWidget;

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

    static void install(std::unique_ptr<MessageService> service);
    static MessageService &service();
};

} // namespace shell
