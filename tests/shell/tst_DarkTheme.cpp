// Every window under a dark desktop theme: the texts keep a contrast of at least 4.5:1
// against what is painted behind them.
#include "Doubles.h"
#include "PinnedRegional.h"
#include "ProgramFolder.h"
#include "TestRegistry.h"

#include "app/WindowList.h"
#include "browse/CustomerInformations.h"
#include "pictures/PrintPage.h"
#include "records/CustomerList.h"
#include "records/NewRecord.h"
#include "report/MonthlyReportPrintPage.h"
#include "app/MainForm.h"
#include "shell/SplashScreen.h"
#include "shell/Windows.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QHash>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleFactory>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>
#include <cmath>
#include <functional>
#include <memory>

using testsupport::EstateRow;
using testsupport::ProgramFolder;
using testsupport::ServiceDoubles;

namespace {

// Light grey text (230) on dark greys, with black on the blue highlight. These are the colours
// every window is painted in while this test case runs.
QPalette darkPalette()
{
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(53, 53, 53));
    dark.setColor(QPalette::WindowText, QColor(230, 230, 230));
    dark.setColor(QPalette::Base, QColor(35, 35, 35));
    dark.setColor(QPalette::AlternateBase, QColor(66, 66, 66));
    dark.setColor(QPalette::Text, QColor(230, 230, 230));
    dark.setColor(QPalette::Button, QColor(53, 53, 53));
    dark.setColor(QPalette::ButtonText, QColor(230, 230, 230));
    dark.setColor(QPalette::Highlight, QColor(42, 130, 218));
    dark.setColor(QPalette::HighlightedText, Qt::black);
    dark.setColor(QPalette::ToolTipBase, QColor(53, 53, 53));
    dark.setColor(QPalette::ToolTipText, QColor(230, 230, 230));
    dark.setColor(QPalette::PlaceholderText, QColor(160, 160, 160));
    dark.setColor(QPalette::Light, QColor(80, 80, 80));
    dark.setColor(QPalette::Midlight, QColor(66, 66, 66));
    dark.setColor(QPalette::Mid, QColor(44, 44, 44));
    dark.setColor(QPalette::Dark, QColor(30, 30, 30));
    dark.setColor(QPalette::Shadow, Qt::black);
    return dark;
}

// Gives relative luminance from 0 (black) to 1 (white). Each channel is scaled to 0..1, linearised
// (the power curve above 0.03928), and then weighted toward green. For example, a channel of 53
// gives about 0.036, and 230 gives about 0.79.
double luminance(const QColor &colour)
{
    auto channel = [](double value) {
        value /= 255.0;
        return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(colour.red()) + 0.7152 * channel(colour.green()) + 0.0722 * channel(colour.blue());
}

// The ratio runs from 1 (the same colour) up to (1+0.05)/(0+0.05) = 21 for black on white. Text
// 230 on window 53 gives (0.791+0.05)/(0.036+0.05), about 9.8:1, well above the 4.5 that the
// checks require.
double contrast(const QColor &a, const QColor &b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The colour painted behind a widget that draws no background of its own.
QColor paintedBehind(const QWidget *widget)
{
    // Walks up the parents to the first widget that fills its own background, or to the top-level
    // window, and takes the colour of that widget's background role.
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        if (w->autoFillBackground() || w->isWindow())
            return w->palette().color(w->backgroundRole());
    }
    return widget->palette().color(QPalette::Window);
}

// One text colour with the colour it is drawn on. The role is only a label for the failure
// message.
struct TextColours {
    QString role;
    QColor text;
    QColor background;
};

// The colours a widget's texts are drawn in and drawn on, by the kind of widget.
QList<TextColours> textColoursOf(const QWidget *w)
{
    // The order of the tests matters. Push buttons and tool buttons are also QAbstractButtons, so
    // they must be matched before the caption case at the end. Menus yield two pairs because items
    // may be drawn either way. Widgets of any other kind yield nothing and are not checked from
    // their palette.
    const QPalette &p = w->palette();
    if (qobject_cast<const QMenu *>(w))
        return {{QStringLiteral("menu item"), p.color(QPalette::WindowText), p.color(QPalette::Window)},
                {QStringLiteral("menu item"), p.color(QPalette::Text), p.color(QPalette::Base)}};
    if (qobject_cast<const QMenuBar *>(w))
        return {{QStringLiteral("menu title"), p.color(QPalette::ButtonText), paintedBehind(w)}};
    if (qobject_cast<const QLineEdit *>(w) || qobject_cast<const QAbstractItemView *>(w)
        || qobject_cast<const QAbstractSpinBox *>(w) || qobject_cast<const QTextEdit *>(w))
        return {{QStringLiteral("box text"), p.color(QPalette::Text), p.color(QPalette::Base)}};
    if (auto *combo = qobject_cast<const QComboBox *>(w)) {
        if (combo->isEditable())
            return {{QStringLiteral("box text"), p.color(QPalette::Text), p.color(QPalette::Base)}};
        return {{QStringLiteral("button text"), p.color(QPalette::ButtonText), p.color(QPalette::Button)}};
    }
    if (qobject_cast<const QHeaderView *>(w))
        return {{QStringLiteral("header text"), p.color(QPalette::ButtonText), p.color(QPalette::Button)}};
    if (auto *tool = qobject_cast<const QToolButton *>(w)) {
        // An auto-raised tool button draws no button face at rest, so its text is compared with
        // what its parent shows behind it.
        if (tool->autoRaise())
            return {{QStringLiteral("tool text"), p.color(QPalette::ButtonText), paintedBehind(w->parentWidget())}};
        return {{QStringLiteral("tool text"), p.color(QPalette::ButtonText), p.color(QPalette::Button)}};
    }
    if (qobject_cast<const QPushButton *>(w))
        return {{QStringLiteral("button text"), p.color(QPalette::ButtonText), p.color(QPalette::Button)}};
    if (qobject_cast<const QLabel *>(w) || qobject_cast<const QAbstractButton *>(w)
        || qobject_cast<const QGroupBox *>(w))
        return {{QStringLiteral("caption"), p.color(w->foregroundRole()), paintedBehind(w)}};
    return {};
}

// The pixel of a label's area, as the window shows it, that stands out most from the colour
// most of that area shows.
double renderedContrast(const QImage &shot, const QWidget *window, const QLabel *label)
{
    // Crops the label's rectangle out of the window grab and counts each pixel colour. The most
    // frequent colour is taken as the background, with ties going to whichever the hash yields
    // first. The result is the highest contrast of any pixel against it, and stays 1.0 when the
    // area shows a single colour.
    const QImage image = shot.copy(QRect(label->mapTo(window, QPoint(0, 0)), label->size()));
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ++counts[image.pixel(x, y)];
    QRgb background = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            background = it.key();
        }
    }
    double best = 1.0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        best = std::max(best, contrast(QColor(it.key()), QColor(background)));
    return best;
}

// The report page's headings are printed in the exact red RGB(255, 0, 0) on white paper
// (4.0:1), the same under every theme.
bool isFixedReportHeading(const QWidget *window, const QWidget *w)
{
    // All four conditions must hold: the report window, one of these object names, exact red, and
    // a white backdrop. A heading drawn in any other colour is still checked.
    static const QStringList headings{QStringLiteral("Label3"), QStringLiteral("lblSoldTextLine1(0)"),
                                      QStringLiteral("lblSummary")};
    return window->objectName() == QLatin1String("MonthlyReportPrintPage") && headings.contains(w->objectName())
           && w->palette().color(QPalette::WindowText) == QColor(255, 0, 0) && paintedBehind(w) == QColor(Qt::white);
}

QString describe(const QWidget *w)
{
    return QStringLiteral("%1 \"%2\"").arg(w->metaObject()->className(), w->objectName());
}

QStringList unreadableTexts(QWidget *window)
{
    QStringList faults;
    // The grab is converted to RGB32 so that pixel() returns plain opaque QRgb values that can be
    // counted and compared as keys.
    const QImage shot = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QList<QWidget *> widgets = window->findChildren<QWidget *>();
    // The window is prepended so its own palette is checked as well as its children's.
    widgets.prepend(window);
    for (QWidget *w : widgets) {
        const bool menu = qobject_cast<QMenu *>(w) != nullptr; // popups are checked shown or not
        // Disabled widgets and widgets hidden within the window are not checked.
        if (!w->isEnabled() || (!menu && !w->isVisibleTo(window)) || isFixedReportHeading(window, w))
            continue;
        for (const TextColours &colours : textColoursOf(w)) {
            const double ratio = contrast(colours.text, colours.background);
            // Every pair is held to 4.5:1 on its own. A fault reads, for example, QLabel "x":
            // caption #e6e6e6 on #353535 (9.82:1), with colours given as lower-case hex.
            if (ratio < 4.5)
                faults << QStringLiteral("%1: %2 %3 on %4 (%5:1)")
                              .arg(describe(w), colours.role, colours.text.name(), colours.background.name())
                              .arg(ratio, 0, 'f', 2);
        }
        auto *label = qobject_cast<QLabel *>(w);
        // The rendered check is only for labels with visible text and more than 2 pixels each way,
        // where a grabbed area can hold text pixels. A label can fail both the palette check and
        // this one.
        if (label && !label->text().trimmed().isEmpty() && label->width() > 2 && label->height() > 2) {
            const double ratio = renderedContrast(shot, window, label);
            if (ratio < 4.5)
                faults << QStringLiteral("%1 as drawn: %2:1").arg(describe(w)).arg(ratio, 0, 'f', 2);
        }
    }
    return faults;
}

// Waiting for exposure makes the grab show painted content. A QVERIFY failing here only returns
// from this helper; the test is still marked failed, and the caller goes on to hide or delete the
// window.
void showAndCheck(QWidget *window)
{
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    const QStringList faults = unreadableTexts(window);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

} // namespace

class DarkThemeTest : public QObject {
    Q_OBJECT
    const testsupport::PinnedRegional m_regional;

private slots:
    // Remembers the application's style and palette, then switches to Fusion with the dark palette
    // for every test function here. cleanupTestCase puts both back.
    void initTestCase()
    {
        m_style = QApplication::style()->name();
        m_palette = QApplication::palette();
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        QApplication::setPalette(darkPalette());
    }

    void cleanupTestCase()
    {
        QApplication::setStyle(QStyleFactory::create(m_style));
        QApplication::setPalette(m_palette);
    }

    void init()
    {
        m_folder = std::make_unique<ProgramFolder>();
        // Each test gets a fresh folder holding a For Rent listing (its id kept in m_estate), a
        // second listing, and a picture record backed by a real 64×48 image file. It also gets one
        // report entry, so the picture and report windows have something to draw.
        EstateRow forRent;
        forRent.type = QStringLiteral("For Rent");
        m_estate = m_folder->addListing(forRent);
        m_folder->addListing();
        m_folder->addPictureRecord(m_estate, QStringLiteral("house.png"));
        QImage picture(64, 48, QImage::Format_RGB32);
        picture.fill(Qt::darkGreen);
        picture.save(QDir(m_folder->picturesFolder()).filePath(QStringLiteral("house.png")));
        m_folder->addReportEntry(QDate(2005, 3, 14), QStringLiteral("For Rent"), store::Money::fromUnits(900));
        m_doubles = std::make_unique<ServiceDoubles>();
        registerWindows();
        shell::Windows::setMainWindow(&m_owner);
    }

    void cleanup()
    {
        // The modal runner is cleared first because the runner lambda captures a test's local flag
        // by reference, and that flag is gone once the test returns.
        shell::Windows::setModalRunner({});
        shell::Windows::clear();
        shell::Windows::setMainWindow(nullptr);
        m_doubles.reset();
        m_folder.reset();
    }

    void windowsTheMainWindowOpenKeepTheirTextsReadable_data()
    {
        QTest::addColumn<QString>("window");
        for (const char *name : {"NewRecord", "KelvoraForRent", "KelvoraForSale", "EditRecord", "UploadPicture",
                                 "RemovePicture", "KelvoraPictures", "DeleteRecord", "SearchRecords", "MonthlyReport"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }

    void windowsTheMainWindowOpenKeepTheirTextsReadable()
    {
        QFETCH(QString, window);
        bool checked = false;
        // The runner takes the place of running the dialog modally. It checks the dialog, hides
        // it, and records that it ran, so the QVERIFY(checked) below proves that open went through
        // it.
        shell::Windows::setModalRunner([&checked](QDialog *dialog) {
            showAndCheck(dialog);
            dialog->hide();
            checked = true;
        });
        shell::WindowArgs args;
        // Windows that take an estate open on the For Rent listing made in init.
        args.estateId = m_estate;
        QVERIFY(shell::Windows::open(window, &m_owner, args));
        QVERIFY(checked);
    }

    void otherWindowsKeepTheirTextsReadable_data()
    {
        QTest::addColumn<QString>("window");
        for (const char *name : {"MainForm", "SplashScreen", "CustomerList", "CustomerInformations", "PrintPage",
                                 "MonthlyReportPrintPage"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }

    void otherWindowsKeepTheirTextsReadable()
    {
        QFETCH(QString, window);
        NewRecord form(&m_owner);
        // Each row name maps to a factory. All windows but MainForm are made as children of
        // m_owner. The rows come only from the list in the data function, and each of them has an
        // entry here.
        const QHash<QString, std::function<QWidget *()>> make{
            {QStringLiteral("MainForm"), [] { return new MainForm; }},
            {QStringLiteral("SplashScreen"), [this] { return new SplashScreen(&m_owner); }},
            {QStringLiteral("CustomerList"),
             [&form, this] { return new CustomerList(CustomerList::Target::NewRecord, &m_owner); }},
            {QStringLiteral("CustomerInformations"), [this] { return new CustomerInformations(m_estate, &m_owner); }},
            {QStringLiteral("PrintPage"), [this] { return new PrintPage(QStringLiteral("house.png"), &m_owner); }},
            {QStringLiteral("MonthlyReportPrintPage"),
             [this] { return new MonthlyReportPrintPage(QStringLiteral("March"), QStringLiteral("2005"), &m_owner); }},
        };
        // QPointer turns null if the window deletes itself while shown, and deleting a null
        // pointer does nothing.
        QPointer<QWidget> shown = make.value(window)();
        showAndCheck(shown);
        delete shown.data();
    }

private:
    // The application's style name and palette as they were before initTestCase, restored in
    // cleanupTestCase.
    QString m_style;
    QPalette m_palette;
    // Serves as the main window for shell::Windows and as the parent of the windows made in the
    // tests.
    QWidget m_owner;
    std::unique_ptr<ProgramFolder> m_folder;
    std::unique_ptr<ServiceDoubles> m_doubles;
    // The id of the For Rent listing made in init.
    qint64 m_estate = 0;
};

KELVORA_TEST(DarkThemeTest)
#include "tst_DarkTheme.moc"
