#pragma once

#include "store/AgencyDetails.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

// Tools → Agency Details…: the agency's name, address, phone, e-mail, web address and logo,
// which every brochure carries, kept in the database for every desk.
class AgencyDetailsWindow : public QDialog {
    Q_OBJECT
public:
    // The longest side a logo is kept at, in pixels: sharp at 300 dots to the inch on a
    // brochure's header, and small in the database.
    static constexpr int LogoSide = 600;

    explicit AgencyDetailsWindow(QWidget *owner = nullptr);

    // Takes the picture file as the logo, turned as its camera meant and made no larger than
    // LogoSide; a file that is no picture is told and changes nothing.
    void chooseLogo(const QString &file);
    void save();

private:
    QLineEdit *addBox(class QFormLayout *form, const QString &name, const QString &caption, int limit);
    void showStored();
    void showLogo();
    store::AgencyDetails shownDetails() const;

    QLineEdit *m_name = nullptr;
    QLineEdit *m_address = nullptr;
    QLineEdit *m_phone = nullptr;
    QLineEdit *m_email = nullptr;
    QLineEdit *m_web = nullptr;
    QLabel *m_logoBox = nullptr;
    QPushButton *m_removeLogo = nullptr;
    QByteArray m_logo;
};
