#include "Doubles.h"

#include <memory>

namespace testsupport {

shell::Answer RecordingMessages::ask(QWidget *, const QString &text, const QString &title, shell::Buttons buttons)
{
    shown.append({text, title, buttons});
    if (onShow)
        onShow(shown.constLast());
    if (!answers.isEmpty())
        return answers.takeFirst();
    return buttons == shell::Buttons::Ok ? shell::Answer::Ok : shell::Answer::Cancel;
}

bool RecordingPrinter::printImage(const QImage &image)
{
    if (fail)
        return false;
    printed.append(image);
    return true;
}

ServiceDoubles::ServiceDoubles()
{
    auto m = std::make_unique<RecordingMessages>();
    auto p = std::make_unique<RecordingPrinter>();
    messages = m.get();
    printer = p.get();
    shell::Messages::install(std::move(m));
    shell::Printing::install(std::move(p));
}

ServiceDoubles::~ServiceDoubles()
{
    shell::Messages::install(nullptr);
    shell::Printing::install(nullptr);
}

} // namespace testsupport
