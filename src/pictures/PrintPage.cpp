#include "pictures/PrintPage.h"

#include "pictures/PictureFile.h"
#include "shell/Appearance.h"
#include "shell/Printing.h"
#include "shell/Windows.h"

#include <QGuiApplication>
#include <QLabel>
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

    // Only the part of the picture inside the box is read: the page shows no more of it.
    m_picture = PictureFile::readKept(pictureName, m_box->size(), PictureFile::Fit::OwnSizeFromTop);
    if (m_picture.ok())
        m_box->setPixmap(QPixmap::fromImage(m_picture.image));

    // The page is printed before it is shown, so it takes its maximised size now.
    const QScreen *screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
    if (screen)
        resize(screen->availableGeometry().size());
    setWindowState(Qt::WindowMaximized);
    Printing::offerPdf(this, nullptr, [this] { Printing::saveAsPdf(printout(), this); });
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
    if (!page.hasPicture()) {
        PictureFile::warnAbout(page.m_picture, owner);
        return;
    }
    page.printPage();
    Windows::runModal(&page);
}

void PrintPage::saveAsPdf(const QString &pictureName, QWidget *owner)
{
    PrintPage page(pictureName, owner);
    if (!page.hasPicture()) {
        PictureFile::warnAbout(page.m_picture, owner);
        return;
    }
    Printing::saveAsPdf(page.printout(), owner);
}
