// Every window on small screens and at high display scales: it stays on the screen's free
// area, its controls are never cut off, and the buttons that save or close it stay in view.
#include "EveryWindow.h"
#include "PinnedRegional.h"
#include "TestRegistry.h"

#include "shell/ScreenFit.h"

#include <QDialog>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <functional>
#include <memory>
#include <qpa/qplatformnativeinterface.h>

using testsupport::EveryWindow;

namespace {

// A function of the platform plugin, by name.
template <class Function>
Function platformFunction(const char *name)
{
    QPlatformNativeInterface *native = QGuiApplication::platformNativeInterface();
    return reinterpret_cast<Function>(native->nativeResourceForIntegration(name));
}

// The offscreen platform's screens, as its configuration describes them.
QJsonObject offscreenConfiguration()
{
    const auto get = platformFunction<QJsonObject (*)(QPlatformNativeInterface *)>("configuration");
    return get ? get(QGuiApplication::platformNativeInterface()) : QJsonObject();
}

bool setOffscreenConfiguration(const QJsonObject &configuration)
{
    const auto set = platformFunction<void (*)(const QJsonObject &, QPlatformNativeInterface *)>("setConfiguration");
    if (!set)
        return false;
    set(configuration, QGuiApplication::platformNativeInterface());
    return true;
}

// One screen of `pixels` at a display scale of `scale` (1.5 for 150 %).
bool useScreen(QSize pixels, double scale)
{
    QJsonObject screen{{QStringLiteral("name"), QStringLiteral("Laptop")},
                       {QStringLiteral("x"), 0},
                       {QStringLiteral("y"), 0},
                       {QStringLiteral("width"), pixels.width()},
                       {QStringLiteral("height"), pixels.height()},
                       {QStringLiteral("logicalDpi"), 96 * scale},
                       {QStringLiteral("logicalBaseDpi"), 96},
                       {QStringLiteral("dpr"), 1}};
    QJsonObject configuration = offscreenConfiguration();
    configuration.insert(QStringLiteral("screens"), QJsonArray{screen});
    if (!setOffscreenConfiguration(configuration))
        return false;
    // The platform tells the change as an event.
    QCoreApplication::processEvents();
    const QSize logical = (QSizeF(pixels) / scale).toSize();
    return QTest::qWaitFor(
        [logical] { return QGuiApplication::primaryScreen()->availableGeometry().size() == logical; });
}

// The buttons of each window that save or close it.
QStringList savingAndClosingButtons(const QString &window)
{
    static const QHash<QString, QStringList> buttons{
        {QStringLiteral("NewRecord"), {QStringLiteral("Save"), QStringLiteral("Close")}},
        {QStringLiteral("UploadPicture"), {QStringLiteral("cmdKaydet"), QStringLiteral("cmdKapat")}},
        {QStringLiteral("RemovePicture"), {QStringLiteral("cmdRemove"), QStringLiteral("cmdClose")}},
        {QStringLiteral("KelvoraPictures"), {QStringLiteral("cmdDuzenle")}},
        {QStringLiteral("DeleteRecord"), {QStringLiteral("cmdKayitSil")}},
        {QStringLiteral("MonthlyReport"), {QStringLiteral("cmdCreateReport")}},
        {QStringLiteral("ImportOldDatabase"),
         {QStringLiteral("cmdCheck"), QStringLiteral("cmdImport"), QStringLiteral("cmdClose")}},
        {QStringLiteral("CustomerInformations"), {QStringLiteral("Close"), QStringLiteral("Print")}},
    };
    return buttons.value(window);
}

QString shown(const QRect &r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// What is wrong with a shown window: its frame beyond the screen's free area, a control cut
// off by the window's edge, a saving or closing button out of view.
QStringList faultsOf(QWidget *window, const QStringList &buttons)
{
    QStringList faults;
    QRect free = window->screen()->availableGeometry();
    // A maximised window is the free area, rounded to whole pixels at a fractional scale.
    if (window->isMaximized())
        free.adjust(-1, -1, 1, 1);
    if (!free.contains(window->frameGeometry()))
        faults << QStringLiteral("frame %1 beyond the free area %2").arg(shown(window->frameGeometry()), shown(free));
    QWidget *form = shell::ScreenFit::form(window);
    const QRect formArea = form->rect();
    for (QWidget *control : form->findChildren<QWidget *>()) {
        if (!control->isVisibleTo(form) || control->isWindow())
            continue;
        const QRect place(control->mapTo(form, QPoint(0, 0)), control->size());
        if (!formArea.contains(place))
            faults << QStringLiteral("%1 %2 cut off by %3").arg(control->objectName(), shown(place), shown(formArea));
    }
    for (const QString &name : buttons) {
        auto *button = window->findChild<QWidget *>(name);
        if (!button || !button->isVisible())
            faults << QStringLiteral("no button %1").arg(name);
        else if (button->visibleRegion().boundingRect() != button->rect())
            faults << QStringLiteral("%1 out of view").arg(name);
    }
    return faults;
}

} // namespace

class ScreenFitTest : public QObject {
    Q_OBJECT
    const testsupport::PinnedRegional m_regional;

private slots:
    void initTestCase()
    {
        m_screens = offscreenConfiguration();
        if (!useScreen(QSize(1366, 768), 1.5))
            QSKIP("The platform's screens cannot be set (offscreen platform only)");
    }

    void cleanupTestCase() { setOffscreenConfiguration(m_screens); }

    void init() { m_windows = std::make_unique<EveryWindow>(); }
    void cleanup() { m_windows.reset(); }

    void everyWindowFitsTheScreen_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<double>("scale");
        const QList<std::pair<QSize, double>> screens{
            {{1280, 720}, 1.0}, {{1366, 768}, 1.0},  {{1366, 768}, 1.25}, {{1366, 768}, 1.5},
            {{1366, 768}, 2.0}, {{1920, 1080}, 1.5}, {{1920, 1080}, 2.0},
        };
        for (const QString &window : EveryWindow::names()) {
            for (const auto &[size, scale] : screens)
                QTest::addRow("%s %dx%d at %d%%", qPrintable(window), size.width(), size.height(), int(scale * 100))
                    << window << size << scale;
        }
    }

    void everyWindowFitsTheScreen()
    {
        QFETCH(QString, window);
        QFETCH(QSize, screen);
        QFETCH(double, scale);
        QVERIFY(useScreen(screen, scale));
        QCOMPARE(QGuiApplication::primaryScreen()->devicePixelRatio(), scale);
        useOwnerScreen();

        QStringList faults;
        const bool shown = showWindow(window, [&faults, &window](QDialog *dialog) {
            faults = faultsOf(dialog, savingAndClosingButtons(window));
        });
        QVERIFY(shown);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
    }

    // Where there is room, a window keeps its own layout: nothing scrolls.
    void windowsWithRoomDoNotScroll()
    {
        QVERIFY(useScreen(QSize(1920, 1080), 1.0));
        useOwnerScreen();
        for (const QString &window : EveryWindow::names()) {
            bool scrolls = true;
            QVERIFY(showWindow(window, [&scrolls](QDialog *dialog) { scrolls = shell::ScreenFit::scrolls(dialog); }));
            QVERIFY2(!scrolls, qPrintable(window));
        }
    }

    // The window that was cut off on a 1366×768 laptop at 150 %: its form scrolls, the
    // toolbar stays in view, and the frames keep their sizes.
    void newRecordScrollsOnALaptopAt150Percent()
    {
        const QStringList frames{QStringLiteral("Frame1"), QStringLiteral("Frame2"), QStringLiteral("Frame3"),
                                 QStringLiteral("Frame4")};
        auto frameSizes = [frames](const QDialog *dialog) {
            QList<QSize> sizes;
            for (const QString &frame : frames)
                sizes << dialog->findChild<QWidget *>(frame)->size();
            return sizes;
        };
        QVERIFY(useScreen(QSize(1920, 1080), 1.0));
        useOwnerScreen();
        QList<QSize> natural;
        QVERIFY(showWindow(QStringLiteral("NewRecord"), [&](QDialog *dialog) { natural = frameSizes(dialog); }));
        QVERIFY(useScreen(QSize(1366, 768), 1.5));
        useOwnerScreen();
        QVERIFY(showWindow(QStringLiteral("NewRecord"), [&](QDialog *dialog) {
            QVERIFY(shell::ScreenFit::scrolls(dialog));
            QCOMPARE(frameSizes(dialog), natural);
            QVERIFY(dialog->height() < shell::ScreenFit::form(dialog)->height());
            QVERIFY(!dialog->findChild<QWidget *>(QStringLiteral("Toolbar"))->visibleRegion().isEmpty());
        }));
    }

private:
    bool showWindow(const QString &name, const std::function<void(QDialog *)> &check)
    {
        return m_windows->show(name, check);
    }
    void useOwnerScreen() { m_windows->owner().setGeometry(QGuiApplication::primaryScreen()->availableGeometry()); }

    QJsonObject m_screens;
    std::unique_ptr<EveryWindow> m_windows;
};

KELVORA_TEST(ScreenFitTest)
#include "tst_ScreenFit.moc"
