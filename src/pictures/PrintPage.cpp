/*
 * A dialog that asks a PictureLoader for the kept picture, sized to its box, and shows the picture
 * once it is loaded. What happens next is set by the caller through m_whenShown and
 * m_whenUnusable. open runs the page modally, printing once the picture shows or rejecting when it
 * cannot be read. saveAsPdf keeps an unshown page on the heap until the PDF is saved. A failure
 * known at once is kept in m_unreadable, and both entry points report it and stop.
 */
#include "pictures/PrintPage.h"

#include "pictures/PictureFile.h"
#include "pictures/PictureLoader.h"
#include "shell/Appearance.h"
#include "shell/Printing.h"
#include "shell/ScreenFit.h"
#include "shell/Windows.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QScreen>

using namespace shell;
using pictures::PictureFile;

PrintPage::PrintPage(const QString &pictureName, QWidget *owner)
    : QDialog(owner)
    , m_pictureName(pictureName)
{
    setObjectName(QStringLiteral("PrintPage"));
    setWindowTitle(QStringLiteral("Kelvora"));
    Appearance::paintBackground(this, Qt::white);

    m_box = new QLabel(this);
    m_box->setObjectName(QStringLiteral("picEmlakResim"));
    m_box->setGeometry(Appearance::twipRect(120, 720, 10665, 10155));
    m_box->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_box->setFrameShape(QFrame::NoFrame);

    m_loader = new pictures::PictureLoader(this);
    connect(m_loader, &pictures::PictureLoader::loaded, this, &PrintPage::showPicture);
    // The box's size is the bound the picture is shrunk to. An answer returned at once means
    // nothing will be loaded.
    m_unreadable = m_loader->loadKept(m_pictureName, m_box->size(), PictureFile::Fit::ShrinkToFit);
    if (!m_unreadable)
        m_box->setText(QStringLiteral("Loading…"));

    const QScreen *screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
    if (screen)
        resize(screen->availableGeometry().size());
    setWindowState(Qt::WindowMaximized);
    ScreenFit::keepOnScreen(this);
    // The offered PDF action does nothing until the picture has come.
    Printing::offerPdf(this, nullptr, [this] {
        if (m_hasPicture)
            Printing::saveAsPdf(printout(), this);
    });
}

PrintPage::~PrintPage() = default;

bool PrintPage::isLoading() const
{
    return m_loader->isLoading();
}

void PrintPage::showPicture(const PictureFile::Read &picture)
{
    if (!picture.ok()) {
        m_box->clear();
        // The warning is shown over the owner rather than this page, which the unusable action may
        // close or delete.
        PictureFile::warnAbout(picture, parentWidget());
        if (m_whenUnusable)
            m_whenUnusable();
        return;
    }
    m_box->setPixmap(QPixmap::fromImage(picture.image));
    m_hasPicture = true;
    if (m_whenShown)
        m_whenShown();
}

Printout PrintPage::printout()
{
    return {Printing::jobName(QStringLiteral("Real Estate Picture"), m_pictureName), this,
            QRect(QPoint(0, 0), m_box->geometry().bottomRight())};
}

bool PrintPage::printPage()
{
    return Printing::print(printout(), this);
}

void PrintPage::open(const QString &pictureName, QWidget *owner)
{
    PrintPage page(pictureName, owner);
    if (page.m_unreadable) {
        PictureFile::warnAbout(*page.m_unreadable, owner);
        return;
    }
    // The handlers hold the page on the stack by reference. They are only reached through its
    // loader's signal while runModal runs, and the loader goes with the page.
    page.m_whenShown = [&page] { page.printPage(); };
    page.m_whenUnusable = [&page] { page.reject(); };
    Windows::runModal(&page);
}

void PrintPage::saveAsPdf(const QString &pictureName, QWidget *owner)
{
    auto *page = new PrintPage(pictureName, owner);
    if (page->m_unreadable) {
        PictureFile::warnAbout(*page->m_unreadable, owner);
        delete page;
        return;
    }
    // The owner may be closed before the picture comes; the QPointer then turns null instead of
    // dangling.
    const QPointer<QWidget> asker(owner);
    page->m_whenShown = [page, asker] {
        Printing::saveAsPdf(page->printout(), asker);
        page->deleteLater();
    };
    page->m_whenUnusable = [page] { page->deleteLater(); };
}
