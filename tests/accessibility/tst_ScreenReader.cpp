// Kelvora as a screen reader meets it: the real program on an accessibility (AT-SPI) bus of
// the test's own, in an X server of its own, read through AT-SPI by atspi_windows.py.
#include "ProgramFolder.h"
#include "TestRegistry.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>

class ScreenReaderTest : public QObject {
    Q_OBJECT

private slots:
    void newRecordAndTheExitQuestionReadWhole()
    {
        testsupport::ProgramFolder folder;
        QProcess reader;
        reader.setProcessChannelMode(QProcess::SeparateChannels);
        // xvfb-run -a takes a free display, and -s gives the X server a 1366x768 screen.
        // dbus-run-session starts a bus of its own for this run, and the script is given the
        // program and the test's folder.
        reader.start(QStringLiteral("xvfb-run"),
                     {QStringLiteral("-a"), QStringLiteral("-s"), QStringLiteral("-screen 0 1366x768x24"),
                      QStringLiteral("dbus-run-session"), QStringLiteral("--"), QStringLiteral("/usr/bin/python3"),
                      QStringLiteral(KELVORA_ATSPI_SCRIPT), QStringLiteral(KELVORA_PROGRAM), folder.path()});
        // The reader gets up to 240 seconds to start the program, read it and end.
        QVERIFY2(reader.waitForFinished(240000), "the reader did not finish");
        const QByteArray output = reader.readAllStandardOutput();
        // Only the last line of standard output is read as JSON; lines the script printed before
        // it are ignored.
        const QJsonObject read = QJsonDocument::fromJson(output.trimmed().split('\n').last()).object();
        // A line that is not a JSON object gives an empty object. Either that or a reported error
        // fails the test, showing all the output and the errors.
        QVERIFY2(!read.isEmpty() && !read.contains(QStringLiteral("error")),
                 qPrintable(QString::fromUtf8(output + reader.readAllStandardError())));

        QCOMPARE(read.value(QStringLiteral("newRecordRole")).toString(), QStringLiteral("dialog"));
        const QJsonArray controls = read.value(QStringLiteral("newRecordControls")).toArray();
        QVERIFY(controls.size() >= 14);
        for (const QJsonValue &control : controls) {
            const QJsonObject c = control.toObject();
            // Every control of the new-record dialog must have a name; a failure shows the role of
            // the control without one.
            QVERIFY2(!c.value(QStringLiteral("name")).toString().trimmed().isEmpty(),
                     qPrintable(c.value(QStringLiteral("role")).toString()));
        }
        QStringList tabOrder;
        for (const QJsonValue &name : read.value(QStringLiteral("newRecordTabOrder")).toArray())
            tabOrder << name.toString();
        // The thirteen captions in tab order; "Address :" appears three times.
        const QStringList captions{
            "Firstname :", "Lastname :", "Address :", "Address :", "Phone 1 :", "Phone 2 :", "For Rent",
            "Address :",   "State :",    "City :",    "Price :",   "Details :", "Customer"};
        QCOMPARE(tabOrder, captions);

        const QString role = read.value(QStringLiteral("messageRole")).toString();
        // The exit question may be exposed either as an alert or as a dialog.
        QVERIFY2(role == QLatin1String("alert") || role == QLatin1String("dialog"), qPrintable(role));
        QStringList texts;
        for (const QJsonValue &text : read.value(QStringLiteral("messageTexts")).toArray())
            texts << text.toString();
        QVERIFY2(texts.contains(QStringLiteral("Are you sure to exit?")), qPrintable(texts.join(QLatin1Char('|'))));
    }
};

KELVORA_TEST(ScreenReaderTest)
#include "tst_ScreenReader.moc"
