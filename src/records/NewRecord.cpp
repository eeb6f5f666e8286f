/*
 * Builds the New Record dialog: a toolbar with Save, Print and Close above frames for the
 * customer, the estate type, the estate and its condition. addBox records the caption of each
 * column, so a store error can name the field it concerns. Save checks that a type is chosen and
 * that the price is accepted, reads the price as an amount in the user's locale, gathers a
 * customer and an estate record and stores both with a single addListing call, then accepts the
 * dialog and announces the new estate's id. The Customer button opens a modal picker that fills
 * the six customer boxes.
 */
#include "records/NewRecord.h"

#include "records/CustomerList.h"
#include "shell/Appearance.h"
#include "shell/Controls.h"
#include "shell/Keyboard.h"
#include "shell/ListingNotices.h"
#include "shell/Messages.h"
#include "shell/PriceBox.h"
#include "shell/ScreenFit.h"
#include "shell/TextLimit.h"
#include "shell/Printing.h"
#include "shell/Regional.h"
#include "shell/ToolBar.h"
#include "shell/Windows.h"
#include "store/EstateColumns.h"
#include "store/Listings.h"
#include "store/StoreError.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace shell;

namespace {

const QString ForRent = store::EstateType::ForRent;
const QString ForSale = store::EstateType::ForSale;
// save stores this unit with every new estate, whatever locale the amount was read in.
const QString CurrencyUnit = QStringLiteral("USD");
const QString Warning = QStringLiteral("Warning!");

// Passed to TextLimit::apply for a box without a length cap; here only the Lastname box gets it.
constexpr int NoLimit = TextLimit::None;
// The same 15 characters that the Edit Record price box allows.
constexpr int PriceMaxLength = 15;

// Box widths in twips: a short box for 15 characters, a long one for 35.
constexpr int ShortBox = 2400;
constexpr int LongBox = 4400;
// Each frame has its own grid, so this shared minimum caption width lines up the box column across
// the frames, as long as no caption is wider.
constexpr int CaptionColumn = 1150;

// One font for the window and its boxes and buttons, so every entry looks the same.
QFont entryFont()
{
    return Appearance::sansFont(8.25);
}

} // namespace

// Order matters: the toolbar must exist before setMenuBar, keepOnScreen comes after the layout has
// fixed the size, and the tab order and focus need every box built.
NewRecord::NewRecord(QWidget *owner)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("NewRecord"));
    setWindowTitle(QStringLiteral("New Record"));
    Keyboard::keepOpenOnEscape(this);
    setFont(entryFont());
    Appearance::useWindowBackground(this);

    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(Appearance::twips(90));
    buildToolBar();
    // setMenuBar places the toolbar above the frames, apart from the column of frames.
    layout->setMenuBar(m_toolBar);
    layout->addWidget(buildCustomerFrame());
    layout->addWidget(buildTypeFrame());
    layout->addWidget(buildEstateFrame());
    layout->addWidget(buildConditionFrame());
    // The dialog takes the size its contents ask for and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    ScreenFit::keepOnScreen(this);
    arrangeTabOrder();
    // buildCustomerFrame has filled the list; its first box is Firstname.
    m_customerBoxes.first()->setFocus();
}

void NewRecord::buildToolBar()
{
    // The key names both the button, which m_toolBar->button looks up later, and its icon, e.g.
    // "Save" gives ":/icons/Save.png".
    auto button = [](const QString &caption, const QString &key, const QString &tip, std::function<void()> action) {
        return ToolBar::Button{caption, key, tip, QStringLiteral(":/icons/%1.png").arg(key), std::move(action)};
    };
    // A gap entry carries only its key: no caption, tip, icon or action.
    auto gap = [](const QString &key) { return ToolBar::Button{QString(), key, QString(), QString(), {}}; };
    m_toolBar = new ToolBar(
        QStringLiteral("Toolbar"), 22,
        {button(QStringLiteral("&Save"), QStringLiteral("Save"), QStringLiteral("Save"), [this] { save(); }),
         gap(QStringLiteral("PlaceHolder1")),
         button(QStringLiteral("&Print"), QStringLiteral("Print"), QStringLiteral("Print"),
                [this] { printNewRecord(); }),
         gap(QStringLiteral("PlaceHolder2")),
         button(QStringLiteral("&Close"), QStringLiteral("Close"), QStringLiteral("Close"), [this] { close(); })},
        this);
    // Clicking a toolbar button leaves the focus where it is: a price saved without
    // leaving its box is stored as typed.
    for (QToolButton *tool : m_toolBar->findChildren<QToolButton *>())
        tool->setFocusPolicy(Qt::NoFocus);
    // The lambda builds the printout only when the PDF is saved, so its job name uses the estate
    // address typed by then.
    Printing::offerPdf(this, m_toolBar->button(QStringLiteral("Print")),
                       [this] { Printing::saveAsPdf(printout(), this); });
}

QGroupBox *NewRecord::newFrame(const QString &name, const QString &caption)
{
    return Controls::frame(name, caption, this);
}

// The label becomes the box's buddy, so its caption's access key focuses the box. The customer and
// estate addresses share one column key; the second insert replaces the first, with the same
// "Address :" caption.
QLineEdit *NewRecord::addBox(QGridLayout *grid, int row, const QString &labelName, const QString &caption,
                             const QString &boxName, const QString &column, int limit, int widthTwips)
{
    auto *label = new QLabel(caption);
    label->setObjectName(labelName);
    Appearance::styleCaptionLabel(label);
    label->setMinimumWidth(Appearance::twips(CaptionColumn));
    auto *box = new QLineEdit;
    box->setObjectName(boxName);
    box->setFont(entryFont());
    TextLimit::apply(box, limit);
    box->setFixedWidth(Appearance::twips(widthTwips));
    label->setBuddy(box);
    m_captionOfColumn.insert(column, caption);
    grid->addWidget(label, row, 0);
    grid->addWidget(box, row, 1);
    return box;
}

QGroupBox *NewRecord::buildCustomerFrame()
{
    QGroupBox *frame = newFrame(QStringLiteral("Frame2"), QStringLiteral("Customer Informations"));
    auto *grid = new QGridLayout(frame);
    // Order is relied on: save reads indexes 0 to 5 as first name through second phone, the picker
    // fills the boxes in this order, and the tab order starts with them.
    m_customerBoxes = {
        addBox(grid, 0, QStringLiteral("Label3(0)"), QStringLiteral("Firstname :"), QStringLiteral("txtIsim"),
               store::Column::FirstName, 15, ShortBox),
        addBox(grid, 1, QStringLiteral("Label4"), QStringLiteral("Lastname :"), QStringLiteral("txtSoyad"),
               store::Column::LastName, NoLimit, ShortBox),
        addBox(grid, 2, QStringLiteral("Label6(0)"), QStringLiteral("Address :"), QStringLiteral("txtAdres"),
               store::Column::Address, 35, LongBox),
        addBox(grid, 3, QStringLiteral("Label6(1)"), QStringLiteral("Address :"), QStringLiteral("txtAdres2"),
               store::Column::Address2, 35, LongBox),
        addBox(grid, 4, QStringLiteral("Label5"), QStringLiteral("Phone 1 :"), QStringLiteral("txtTelefon1"),
               store::Column::Phone1, 15, ShortBox),
        addBox(grid, 5, QStringLiteral("Label8"), QStringLiteral("Phone 2 :"), QStringLiteral("txtTelefon2"),
               store::Column::Phone2, 15, ShortBox),
    };

    m_showCustomers = new QToolButton;
    m_showCustomers->setObjectName(QStringLiteral("cmdShowCustomers"));
    m_showCustomers->setFont(entryFont());
    m_showCustomers->setText(QStringLiteral("C&ustomer")); // Alt+C is Close's
    m_showCustomers->setIcon(QIcon(QStringLiteral(":/icons/Customer.png")));
    m_showCustomers->setIconSize(QSize(32, 32));
    m_showCustomers->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // The toolbar buttons take no focus, but this one is reached by Tab as the last stop of the
    // tab order.
    m_showCustomers->setFocusPolicy(Qt::StrongFocus);
    m_showCustomers->setMinimumWidth(Appearance::twips(1100));
    connect(m_showCustomers, &QToolButton::clicked, this, &NewRecord::showCustomers);
    // Column 2 stretches between the boxes and the button, pushing the button to the right edge,
    // where it spans the first three rows.
    grid->setColumnStretch(2, 1);
    grid->setColumnMinimumWidth(2, Appearance::twips(300));
    grid->addWidget(m_showCustomers, 0, 3, 3, 1, Qt::AlignRight | Qt::AlignTop);
    return frame;
}

// index is both the option's id in the group and the number in its object name, e.g. index 1 gives
// "optEmlakTipi(1)". The option has no text of its own, so the caption also becomes its accessible
// name.
QRadioButton *NewRecord::addTypeOption(QGridLayout *grid, int column, int index, const QString &labelName,
                                       const QString &caption)
{
    auto *option = new QRadioButton;
    option->setObjectName(QStringLiteral("optEmlakTipi(%1)").arg(index));
    option->setAccessibleName(caption);
    auto *label = new QLabel(caption);
    label->setObjectName(labelName);
    Appearance::styleCaptionLabel(label);
    m_typeOptions->addButton(option, index);
    grid->addWidget(option, 0, column);
    grid->addWidget(label, 0, column + 1);
    return option;
}

QGroupBox *NewRecord::buildTypeFrame()
{
    QGroupBox *frame = newFrame(QStringLiteral("Frame1"), QStringLiteral("Real Estate "));
    auto *grid = new QGridLayout(frame);
    // No option starts checked, so entriesAreComplete refuses Save until the user picks one.
    m_typeOptions = new QButtonGroup(this);
    m_typeOptions->setExclusive(true);
    addTypeOption(grid, 0, 0, QStringLiteral("Label1(1)"), ForRent);
    grid->setColumnMinimumWidth(2, Appearance::twips(600));
    addTypeOption(grid, 3, 1, QStringLiteral("Label2(1)"), ForSale);
    grid->setColumnStretch(5, 1);
    // idToggled fires for the option being unchecked as well; only the checked one sets
    // m_typeText. Id 0 is For Rent and id 1 For Sale, as addTypeOption numbered them.
    connect(m_typeOptions, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        if (checked)
            m_typeText = id == 0 ? ForRent : ForSale;
    });
    return frame;
}

QGroupBox *NewRecord::buildEstateFrame()
{
    QGroupBox *frame = newFrame(QStringLiteral("Frame4"), QStringLiteral("Real Estate Informations"));
    auto *grid = new QGridLayout(frame);
    m_estateAddress = addBox(grid, 0, QStringLiteral("Label12"), QStringLiteral("Address :"),
                             QStringLiteral("txtEmlakAdres"), store::Column::Address, 35, LongBox);
    m_estateState = addBox(grid, 1, QStringLiteral("Label13"), QStringLiteral("State :"),
                           QStringLiteral("txtEmlakSehir"), store::Column::State, 15, ShortBox);
    m_estateCity = addBox(grid, 2, QStringLiteral("Label14"), QStringLiteral("City :"), QStringLiteral("txtEmlakIlce"),
                          store::Column::City, 15, ShortBox);
    grid->setColumnStretch(2, 1);
    return frame;
}

QGroupBox *NewRecord::buildConditionFrame()
{
    QGroupBox *frame = newFrame(QStringLiteral("Frame3"), QStringLiteral("Condition"));
    auto *grid = new QGridLayout(frame);
    m_price = addBox(grid, 0, QStringLiteral("Label7"), QStringLiteral("Price :"), QStringLiteral("txtMiktar"),
                     store::Column::Price, PriceMaxLength, ShortBox);
    PriceBox::attach(m_price);
    m_details = addBox(grid, 1, QStringLiteral("Label9"), QStringLiteral("Details :"), QStringLiteral("txtAciklama"),
                       store::Column::Details, 35, LongBox);
    grid->setColumnStretch(2, 1);
    return frame;
}

void NewRecord::arrangeTabOrder()
{
    // Chains each widget to the next: the six customer boxes, For Rent, For Sale, the estate
    // address, state and city, price, details, then the Customer button.
    QList<QWidget *> order(m_customerBoxes.begin(), m_customerBoxes.end());
    order << m_typeOptions->button(0) << m_typeOptions->button(1) << m_estateAddress << m_estateState << m_estateCity
          << m_price << m_details << m_showCustomers;
    QWidget *previous = nullptr;
    for (QWidget *next : std::as_const(order)) {
        if (previous)
            QWidget::setTabOrder(previous, next);
        previous = next;
    }
}

// Both checks run first, but only one warning is shown per Save: a missing type before a refused
// price. An empty refusal means the price is accepted.
bool NewRecord::entriesAreComplete()
{
    const bool typeMissing = m_typeOptions->checkedButton() == nullptr;
    const QString priceRefusal = PriceBox::refusal(m_price->text());
    if (typeMissing) {
        Messages::show(QStringLiteral("Please select the Real Estate type!"), Warning, Buttons::Ok, this);
        return false;
    }
    if (!priceRefusal.isEmpty()) {
        Messages::show(priceRefusal, Warning, Buttons::Ok, this);
        return false;
    }
    return true;
}

void NewRecord::save()
{
    if (!entriesAreComplete())
        return;
    const std::optional<store::Money> price = Regional::readAmount(m_price->text());
    if (!price)
        return; // entriesAreComplete() has told why
    store::CustomerRecord customer;
    customer.firstName = m_customerBoxes.at(0)->text();
    customer.lastName = m_customerBoxes.at(1)->text();
    customer.address = m_customerBoxes.at(2)->text();
    customer.address2 = m_customerBoxes.at(3)->text();
    customer.phone1 = m_customerBoxes.at(4)->text();
    customer.phone2 = m_customerBoxes.at(5)->text();
    store::Listings::Estate estate;
    estate.type = m_typeText;
    estate.price = *price;
    estate.currency = CurrencyUnit;
    estate.details = m_details->text();
    estate.address = m_estateAddress->text();
    estate.state = m_estateState->text();
    estate.city = m_estateCity->text();
    store::Listings::Keys keys;
    try {
        // On a store error the captions recorded by addBox let the message name the field; the
        // dialog stays open with every entry kept.
        keys = store::Listings::addListing(customer, estate);
    } catch (const store::StoreError &error) {
        Messages::showError(error, m_captionOfColumn, this);
        return;
    }
    Messages::show(QStringLiteral("Real Estate and Customer Informations are saved!"), QStringLiteral("Record Saved"),
                   Buttons::Ok, this);
    // The dialog is accepted first, and the new estate's id is announced afterwards.
    accept();
    shell::ListingNotices::tellSaved(keys.estateId);
}

Printout NewRecord::printout()
{
    // The job name is built from the window title and the estate address as currently typed.
    return {Printing::jobName(windowTitle(), m_estateAddress->text()), this};
}

void NewRecord::printNewRecord()
{
    Printing::print(printout(), this);
}

void NewRecord::showCustomers()
{
    // The picker belongs to the main window when there is one, otherwise to this dialog.
    QWidget *owner = Windows::mainWindow() ? Windows::mainWindow() : this;
    QPointer<CustomerList> picker = new CustomerList(CustomerList::Target::NewRecord, owner);
    connect(picker, &CustomerList::customerPicked, this,
            [this](const store::CustomerRecord &customer) { CustomerList::fillBoxes(m_customerBoxes, customer); });
    Windows::runModal(picker);
    // If the picker is destroyed while it runs, the QPointer is null and this delete does nothing.
    delete picker.data();
}
