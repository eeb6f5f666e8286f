/*
 * A dialog for editing the agency details shared by every brochure: five text boxes and a logo.
 * The stored details are read into the boxes when it opens. The logo is held in m_logo as PNG
 * bytes, and choosing or removing one changes only m_logo and the preview. Save writes everything
 * at once, tells the user, and closes with accept(); Close rejects and writes nothing.
 */
#include "brochure/AgencyDetailsWindow.h"

#include "shell/FileDialogs.h"
#include "shell/Messages.h"
#include "shell/PictureFile.h"
#include "shell/TextLimit.h"
#include "store/StoreError.h"

#include <QBuffer>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace {

// Side in pixels of the framed preview square; showLogo fits the picture into 4 pixels less, 116,
// to leave room for the frame.
constexpr int LogoPreviewSide = 120;

QPushButton *makeButton(const QString &name, const QString &caption)
{
    auto *button = new QPushButton(caption);
    button->setObjectName(name);
    return button;
}

// The picture as the database keeps a logo: PNG, which keeps a drawn logo's sharp edges and
// its transparency.
QByteArray pngOf(const QImage &image)
{
    // The buffer writes into `bytes`, which is returned once the image is saved as PNG.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

AgencyDetailsWindow::AgencyDetailsWindow(QWidget *owner)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("AgencyDetails"));
    setWindowTitle(QStringLiteral("Agency Details"));
    using Details = store::AgencyDetails;
    auto *form = new QFormLayout;
    // Each box's length limit comes from store::AgencyDetails, so the window can take no longer
    // text than the store keeps.
    m_name = addBox(form, QStringLiteral("txtName"), QStringLiteral("&Name:"), Details::NameLimit);
    m_address = addBox(form, QStringLiteral("txtAddress"), QStringLiteral("&Address:"), Details::AddressLimit);
    m_phone = addBox(form, QStringLiteral("txtPhone"), QStringLiteral("&Phone:"), Details::PhoneLimit);
    m_email = addBox(form, QStringLiteral("txtEmail"), QStringLiteral("&E-mail:"), Details::EmailLimit);
    m_web = addBox(form, QStringLiteral("txtWeb"), QStringLiteral("&Web address:"), Details::WebLimit);

    m_logoBox = new QLabel;
    m_logoBox->setObjectName(QStringLiteral("imgLogo"));
    m_logoBox->setFixedSize(LogoPreviewSide, LogoPreviewSide);
    m_logoBox->setAlignment(Qt::AlignCenter);
    m_logoBox->setFrameShape(QFrame::Box);
    QPushButton *chooseButton = makeButton(QStringLiteral("cmdChooseLogo"), QStringLiteral("C&hoose Logo…"));
    m_removeLogo = makeButton(QStringLiteral("cmdRemoveLogo"), QStringLiteral("&Remove Logo"));
    // An empty file name means the file dialog was cancelled, and the logo stays as it is.
    connect(chooseButton, &QPushButton::clicked, this, [this] {
        const QString file = shell::FileDialogs::openFile(
            this, QStringLiteral("Choose Logo"), QStandardPaths::writableLocation(QStandardPaths::PicturesLocation),
            QStringLiteral("Pictures (*.png *.jpg *.jpeg *.bmp *.gif *.svg);;All files (*)"));
        if (!file.isEmpty())
            chooseLogo(file);
    });
    // Removing clears only the shown logo; the stored one goes only when Save writes the empty
    // m_logo.
    connect(m_removeLogo, &QPushButton::clicked, this, [this] {
        m_logo.clear();
        showLogo();
    });
    auto *logoButtons = new QVBoxLayout;
    logoButtons->addWidget(chooseButton);
    logoButtons->addWidget(m_removeLogo);
    logoButtons->addStretch(1);
    auto *logoRow = new QHBoxLayout;
    logoRow->addWidget(m_logoBox);
    logoRow->addLayout(logoButtons);
    auto *logoCaption = new QLabel(QStringLiteral("Logo:"));
    logoCaption->setBuddy(chooseButton);
    form->addRow(logoCaption, logoRow);

    QPushButton *saveButton = makeButton(QStringLiteral("cmdSave"), QStringLiteral("&Save"));
    QPushButton *closeButton = makeButton(QStringLiteral("cmdClose"), QStringLiteral("&Close"));
    connect(saveButton, &QPushButton::clicked, this, &AgencyDetailsWindow::save);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(saveButton);
    buttons->addWidget(closeButton);

    auto *note = new QLabel(QStringLiteral("Every brochure carries these details; every desk shares them."));
    note->setObjectName(QStringLiteral("lblNote"));
    note->setWordWrap(true);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(note);
    layout->addLayout(form);
    layout->addLayout(buttons);
    // Runs last, because it fills the boxes and the logo preview, which must all exist by then.
    showStored();
}

QLineEdit *AgencyDetailsWindow::addBox(QFormLayout *form, const QString &name, const QString &caption, int limit)
{
    auto *box = new QLineEdit;
    box->setObjectName(name);
    shell::TextLimit::apply(box, limit);
    // A minimum width of 320 pixels lets a long address or web address show without scrolling at
    // once.
    box->setMinimumWidth(320);
    auto *label = new QLabel(caption);
    label->setBuddy(box);
    form->addRow(label, box);
    return box;
}

void AgencyDetailsWindow::showStored()
{
    store::AgencyDetails details;
    try {
        // If the read fails, the error is shown and the boxes are filled from a
        // default-constructed AgencyDetails.
        details = store::AgencyDetails::read();
    } catch (const store::StoreError &error) {
        shell::Messages::showError(error, this);
    }
    m_name->setText(details.name);
    m_address->setText(details.address);
    m_phone->setText(details.phone);
    m_email->setText(details.email);
    m_web->setText(details.web);
    m_logo = details.logo;
    showLogo();
}

void AgencyDetailsWindow::showLogo()
{
    // Remove Logo can be pressed only while there is a logo to remove.
    m_removeLogo->setEnabled(!m_logo.isEmpty());
    if (m_logo.isEmpty()) {
        m_logoBox->setPixmap(QPixmap());
        m_logoBox->setText(QStringLiteral("No logo"));
        return;
    }
    // The preview is decoded from the bytes in m_logo, not from a file, and shrunk to fit the
    // 116-pixel square.
    const shell::PictureFile::Read logo =
        shell::PictureFile::read({shell::PictureSource{{}, m_logo}, QSize(LogoPreviewSide - 4, LogoPreviewSide - 4),
                                  shell::PictureFile::Fit::ShrinkToFit, false});
    m_logoBox->setText(QString());
    m_logoBox->setPixmap(QPixmap::fromImage(logo.image));
}

void AgencyDetailsWindow::chooseLogo(const QString &file)
{
    // The chosen picture is shrunk to fit a LogoSide square before it is kept. If it cannot be
    // read, the user is warned and the previous logo stays.
    const shell::PictureFile::Read logo =
        shell::PictureFile::read(file, QSize(LogoSide, LogoSide), shell::PictureFile::Fit::ShrinkToFit);
    if (!logo.ok()) {
        shell::PictureFile::warnAbout(logo, this);
        return;
    }
    m_logo = pngOf(logo.image);
    showLogo();
}

store::AgencyDetails AgencyDetailsWindow::shownDetails() const
{
    // The values are given in the order of AgencyDetails's fields, and each text is trimmed of
    // leading and trailing spaces.
    return {m_name->text().trimmed(),  m_address->text().trimmed(), m_phone->text().trimmed(),
            m_email->text().trimmed(), m_web->text().trimmed(),     m_logo};
}

void AgencyDetailsWindow::save()
{
    try {
        // On failure the window stays open with the user's edits, so saving can be tried again.
        store::AgencyDetails::save(shownDetails());
    } catch (const store::StoreError &error) {
        shell::Messages::showError(error, this);
        return;
    }
    shell::Messages::show(QStringLiteral("The agency details are saved."), QStringLiteral("Record Saved"),
                          shell::Buttons::Ok, this);
    accept();
}
