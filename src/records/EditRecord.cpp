#include "records/EditRecord.h"

#include "records/CustomerList.h"
#include "shell/Appearance.h"
#include "shell/BrochureOffer.h"
#include "shell/Controls.h"
#include "shell/Keyboard.h"
#include "shell/ListingNotices.h"
#include "shell/Messages.h"
#include "shell/PriceBox.h"
#include "shell/ScreenFit.h"
#include "shell/TextLimit.h"
#include "shell/Windows.h"
#include "shell/RecordBar.h"
#include "store/Database.h"
#include "store/EstateColumns.h"
#include "store/EstateEditing.h"
#include "shell/ShownPrice.h"
#include "store/PriceLookup.h"

#include <QAction>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace shell;

namespace {

const QString ForSale = store::EstateType::ForSale;
const QString ForRent = store::EstateType::ForRent;
const QString UpdateFailed = QStringLiteral("An error occured during update!");
const QString ConditionsUpdateFailed = QStringLiteral("An error occured during update");
const QString ErrorTitle = QStringLiteral("Error");

// Width of the place a field's label and its text box share.
constexpr int FieldWidthTwips = 3300;

} // namespace

EditRecord::EditRecord(QWidget *owner)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("EditRecord"));
    setWindowTitle(QStringLiteral("Edit Record"));
    Keyboard::keepOpenOnEscape(this);
    Appearance::useWindowBackground(this);

    m_browser =
        new shell::RecordBar(QStringLiteral("datEditRecord"), QStringLiteral("Choose Real Estate to edit"), this);
    m_browser->setRecordSource(QStringLiteral("ESTATE AND CUSTOMER QUERY"),
                               {store::Column::EstateId, store::Column::CustomerId});

    auto *estate = new QGroupBox(QStringLiteral("Real Estate Informartions"), this);
    estate->setObjectName(QStringLiteral("frmKelvora"));
    buildEstateFrame(estate);
    auto *conditions = new QGroupBox(QStringLiteral("Conditions"), this);
    conditions->setObjectName(QStringLiteral("frmConditions"));
    buildConditionsFrame(conditions);
    auto *customer = new QGroupBox(QStringLiteral("Customer Informations"), this);
    customer->setObjectName(QStringLiteral("frmCustomer(1)"));
    buildCustomerFrame(customer);
    for (QGroupBox *frame : {estate, conditions, customer})
        frame->setFont(Appearance::captionFont());

    auto *hint = new QLabel(QStringLiteral("Please use the buttons to edit informations!"), this);
    hint->setObjectName(QStringLiteral("Label11"));
    hint->setFont(Appearance::sansFont(12, true));
    hint->setAlignment(Qt::AlignCenter);
    hint->setWordWrap(true);
    Appearance::styleWarningLabel(hint);

    // The window has no Print button: "Brochure…" of the shown listing is on its own context menu.
    QAction *brochure = shell::BrochureOffer::offer(this, nullptr, [this] {
        const QVariant estate = currentEstateKey();
        return estate.isValid() && !estate.isNull() ? QList<qint64>{estate.toLongLong()} : QList<qint64>{};
    });
    addAction(brochure);
    setContextMenuPolicy(Qt::ActionsContextMenu);

    auto *left = new QVBoxLayout;
    left->addWidget(estate);
    left->addWidget(conditions);
    left->addStretch(1);
    auto *right = new QVBoxLayout;
    right->addWidget(customer);
    right->addSpacing(Appearance::twips(240));
    right->addWidget(hint);
    right->addStretch(1);
    right->addWidget(m_browser);
    auto *columns = new QHBoxLayout(this);
    columns->setContentsMargins(Appearance::twips(120), Appearance::twips(120), Appearance::twips(120),
                                Appearance::twips(120));
    columns->setSpacing(Appearance::twips(180));
    columns->addLayout(left);
    columns->addLayout(right);

    // Sized for its contents, the same in every mode.
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    connect(m_browser, &shell::RecordBar::repositioned, this, &EditRecord::followCurrentRow);
    PriceBox::attach(m_priceBox);
    // The Update buttons belong to their frames, which the form shows whole.
    shell::ScreenFit::keepOnScreen(this);
    load();
}

// ---- building the window ----------------------------------------------------------

// A frame holds its field rows in a grid above its row of buttons.
QGridLayout *EditRecord::addFieldGrid(QGroupBox *frame)
{
    auto *column = new QVBoxLayout(frame);
    auto *grid = new QGridLayout;
    column->addLayout(grid);
    return grid;
}

// The Edit button and the buttons that take its place in editing share one row, as tall
// as the tallest of them, so the frame keeps its size in every mode.
void EditRecord::addButtonRow(QGroupBox *frame, const QList<QWidget *> &buttons)
{
    auto *bar = new QWidget(frame);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    int height = 0;
    for (QWidget *button : buttons) {
        row->addWidget(button);
        height = qMax(height, button->sizeHint().height());
    }
    bar->setMinimumHeight(height);
    static_cast<QBoxLayout *>(frame->layout())->addWidget(bar);
}

QLabel *EditRecord::addCaptionLabel(QGridLayout *grid, int row, const QString &name, const QString &text)
{
    auto *label = new QLabel(text);
    label->setObjectName(name);
    Appearance::styleCaptionLabel(label);
    label->setMinimumHeight(QLineEdit().sizeHint().height()); // every field row alike, in every mode
    grid->addWidget(label, row, 0, Qt::AlignLeft | Qt::AlignVCenter);
    return label;
}

QLabel *EditRecord::addDisplayLabel(QGridLayout *grid, int row, const QString &name, const QString &column)
{
    QLabel *label = Controls::elidedLabel(name, nullptr);
    label->setFont(Appearance::sansFont(8.25));
    label->setFixedWidth(Appearance::twips(FieldWidthTwips));
    if (!column.isEmpty())
        m_browser->bindLabel(label, column);
    grid->addWidget(label, row, 1);
    return label;
}

QLineEdit *EditRecord::addTextBox(QGridLayout *grid, int row, const QString &name, const QString &column, int limit,
                                  Mode frame)
{
    auto *box = new QLineEdit;
    box->setObjectName(name);
    TextLimit::apply(box, limit);
    box->setFont(Appearance::sansFont(8.25));
    box->setFixedWidth(Appearance::twips(FieldWidthTwips));
    m_browser->bindTextBox(box, column);
    m_boundBoxes.append({box, column, frame});
    grid->addWidget(box, row, 1);
    return box;
}

QPushButton *EditRecord::makeButton(const QString &name, const QString &caption)
{
    auto *button = new QPushButton(caption);
    button->setObjectName(name);
    button->setFont(Appearance::sansFont(8.25));
    button->setAutoDefault(false);
    return button;
}

void EditRecord::buildEstateFrame(QGroupBox *frameBox)
{
    QGridLayout *grid = addFieldGrid(frameBox);
    addCaptionLabel(grid, 0, QStringLiteral("Label12(1)"), QStringLiteral("Estate Id:"));
    addDisplayLabel(grid, 0, QStringLiteral("lblEmlakNo"), store::Column::EstateId);

    addCaptionLabel(grid, 1, QStringLiteral("Label12(0)"), QStringLiteral("Address:"));
    m_estateAddress = addDisplayLabel(grid, 1, QStringLiteral("lblEstateAdress"), store::Column::EstateAddress);
    m_estateAddressBox =
        addTextBox(grid, 1, QStringLiteral("txtEstateAdress"), store::Column::EstateAddress, 35, Mode::EstateEditing);

    addCaptionLabel(grid, 2, QStringLiteral("Label13(0)"), QStringLiteral("State :"));
    m_estateState = addDisplayLabel(grid, 2, QStringLiteral("lblEstateState"), store::Column::State);
    m_estateStateBox =
        addTextBox(grid, 2, QStringLiteral("txtEstateState"), store::Column::State, 15, Mode::EstateEditing);

    addCaptionLabel(grid, 3, QStringLiteral("Label5(1)"), QStringLiteral("City :"));
    m_estateCity = addDisplayLabel(grid, 3, QStringLiteral("lblEstateCity"), store::Column::City);
    m_estateCityBox =
        addTextBox(grid, 3, QStringLiteral("txtEstateCity"), store::Column::City, 15, Mode::EstateEditing);

    addCaptionLabel(grid, 4, QStringLiteral("Label3(1)"), QStringLiteral("Type:"));
    m_estateType = addDisplayLabel(grid, 4, QStringLiteral("lblEstateType"), store::Column::EstateType);
    m_forSale = new QRadioButton;
    m_forSale->setObjectName(QStringLiteral("optEstateType(0)"));
    m_forRent = new QRadioButton;
    m_forRent->setObjectName(QStringLiteral("optEstateType(1)"));
    auto *forSaleLabel = new QLabel(ForSale);
    forSaleLabel->setObjectName(QStringLiteral("lblForSale"));
    forSaleLabel->setFont(Appearance::sansFont(8.25));
    auto *forRentLabel = new QLabel(ForRent);
    forRentLabel->setObjectName(QStringLiteral("lblForRent"));
    forRentLabel->setFont(Appearance::sansFont(8.25));
    auto *options = new QHBoxLayout;
    options->addWidget(m_forSale);
    options->addWidget(forSaleLabel);
    options->addSpacing(Appearance::twips(240));
    options->addWidget(m_forRent);
    options->addWidget(forRentLabel);
    options->addStretch(1);
    grid->addLayout(options, 4, 1);

    auto *edit = makeButton(QStringLiteral("cmdEditEstate"), QStringLiteral("Edit &Real Estate Informations"));
    auto *update = makeButton(QStringLiteral("cmdEstateUpdate"), QStringLiteral("&Update"));
    auto *back = makeButton(QStringLiteral("cmdEstateCancel"), QStringLiteral("&Back"));
    addButtonRow(frameBox, {edit, update, back});

    m_modes.add(FrameModes::Frame{
        Mode::EstateEditing,
        {m_estateAddress, m_estateState, m_estateCity, m_estateType},
        {m_estateAddressBox, m_estateStateBox, m_estateCityBox, m_forSale, m_forRent, forSaleLabel, forRentLabel},
        edit,
        {update, back}});
    connect(edit, &QPushButton::clicked, this, &EditRecord::editEstate);
    connect(update, &QPushButton::clicked, this, &EditRecord::updateEstate);
    connect(back, &QPushButton::clicked, this, &EditRecord::cancelEstate);
}

void EditRecord::buildConditionsFrame(QGroupBox *frameBox)
{
    QGridLayout *grid = addFieldGrid(frameBox);
    addCaptionLabel(grid, 0, QStringLiteral("Label7"), QStringLiteral("Price :"));
    // The price label is filled by the price lookup, never bound.
    m_price = addDisplayLabel(grid, 0, QStringLiteral("lblConditionsPrice"), QString());
    m_priceBox =
        addTextBox(grid, 0, QStringLiteral("txtConditionsPrice"), store::Column::Price, 15, Mode::ConditionsEditing);

    addCaptionLabel(grid, 1, QStringLiteral("Label9"), QStringLiteral("Details :"));
    m_details = addDisplayLabel(grid, 1, QStringLiteral("lblConditionsInfo"), store::Column::Details);
    m_detailsBox =
        addTextBox(grid, 1, QStringLiteral("txtConditionsInfo"), store::Column::Details, 35, Mode::ConditionsEditing);

    auto *edit = makeButton(QStringLiteral("cmdEditConditions"), QStringLiteral("Edit &Conditions"));
    auto *update = makeButton(QStringLiteral("cmdConditionsUpdate"), QStringLiteral("&Update"));
    auto *back = makeButton(QStringLiteral("cmdConditionsCancel"), QStringLiteral("&Back"));
    addButtonRow(frameBox, {edit, update, back});

    m_modes.add(FrameModes::Frame{
        Mode::ConditionsEditing, {m_price, m_details}, {m_priceBox, m_detailsBox}, edit, {update, back}});
    connect(edit, &QPushButton::clicked, this, &EditRecord::editConditions);
    connect(update, &QPushButton::clicked, this, &EditRecord::updateConditions);
    connect(back, &QPushButton::clicked, this, &EditRecord::cancelConditions);
}

void EditRecord::buildCustomerFrame(QGroupBox *frameBox)
{
    struct Field {
        const char *caption;
        const char *captionText;
        const char *label;
        const char *box;
        const QString &column;
        int limit;
    };
    const Field fields[] = {
        {"Label3(0)", "Firstname :", "lblName", "txtIsim", store::Column::FirstName, 15},
        {"Label4(0)", "Lastname :", "lblLastname", "txtSoyad", store::Column::LastName, 15},
        {"Label6(0)", "Address :", "lblAdress1", "txtAdres", store::Column::CustomerAddress, 35},
        {"Label6(1)", "Address :", "lblAdress2", "txtAdres2", store::Column::Address2, 35},
        {"Label5(0)", "Phone 1 :", "lblPhone1", "txtTelefon1", store::Column::Phone1, 15},
        {"Label8", "Phone 2 :", "lblPhone2", "txtTelefon2", store::Column::Phone2, 15},
    };
    QGridLayout *grid = addFieldGrid(frameBox);
    FrameModes::Frame frame{Mode::CustomerEditing, {}, {}, nullptr, {}};
    int row = 0;
    for (const Field &field : fields) {
        addCaptionLabel(grid, row, QLatin1String(field.caption), QLatin1String(field.captionText));
        QLabel *label = addDisplayLabel(grid, row, QLatin1String(field.label), field.column);
        QLineEdit *box =
            addTextBox(grid, row, QLatin1String(field.box), field.column, field.limit, Mode::CustomerEditing);
        m_customerFields.append({box, label});
        frame.displays.append(label);
        frame.editors.append(box);
        ++row;
    }

    auto *edit = makeButton(QStringLiteral("cmdEditCustomer"), QStringLiteral("Edit Customer &Informations"));
    auto *update = makeButton(QStringLiteral("cmdCustomerUpdate"), QStringLiteral("&Update"));
    auto *back = makeButton(QStringLiteral("cmdCustomerCancel"), QStringLiteral("&Back"));
    auto *list = new QToolButton;
    list->setObjectName(QStringLiteral("cmdCustomerList"));
    list->setText(QStringLiteral("Customer"));
    list->setFont(Appearance::sansFont(8.25));
    list->setIcon(QIcon(QStringLiteral(":/icons/Customer.png")));
    list->setIconSize(QSize(24, 24));
    list->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    addButtonRow(frameBox, {edit, update, back, list});

    frame.edit = edit;
    frame.editButtons = {update, back, list};
    m_modes.add(frame);
    connect(edit, &QPushButton::clicked, this, &EditRecord::editCustomer);
    connect(update, &QPushButton::clicked, this, &EditRecord::updateCustomer);
    connect(back, &QPushButton::clicked, this, &EditRecord::cancelCustomer);
    connect(list, &QToolButton::clicked, this, &EditRecord::showCustomerList);
}

void EditRecord::load()
{
    setMode(Mode::Display);
    try {
        m_browser->refresh(); // shows the first row and looks up its price
    } catch (const store::StoreError &) {
        // The window still opens, showing what the browser shows.
    }
}

// ---- modes, price and the record bar ---------------------------------------------------

// While a frame is being edited the record bar stays where it is: a move would drop the
// typed edits. Update or Back first.
void EditRecord::setMode(Mode mode)
{
    m_modes.show(mode);
    m_browser->setEnabled(mode == Mode::Display);
}

void EditRecord::showPrice()
{
    // No listing is left to show once another desk has closed the last one.
    m_price->setText(m_browser->isEmpty() ? QString() : ShownPrice::shownPriceText(currentEstateKey()));
}

QVariant EditRecord::currentEstateKey() const
{
    return m_browser->value(store::Column::EstateId);
}

// The record bar moved: the bound controls show the new row and its unsaved edits are gone.
// The controls the browser does not fill follow the new row too.
void EditRecord::followCurrentRow()
{
    if (m_saving)
        return;
    showPrice();
    if (m_modes.mode() == Mode::EstateEditing) {
        try {
            selectOptionFor(store::EstateEditing::storedType(currentEstateKey()));
        } catch (const store::StoreError &) {
            // The options stay as they are.
        }
    } else if (m_modes.mode() == Mode::ConditionsEditing) {
        PriceBox::format(m_priceBox);
    }
}

void EditRecord::restoreBoxesFromLabels(const QList<QPair<QLineEdit *, QLabel *>> &pairs)
{
    for (const auto &[box, label] : pairs) {
        box->setText(label->text());
        box->setModified(false);
    }
}

// ---- saving ----------------------------------------------------------------------------

// Runs one frame's Update in one transaction: a check that the frame's values are still
// stored as the window read them (another desk may have changed or closed the listing), the
// frame's own columns, then the browser's save of the frame's text boxes. False after a
// failure, rolled back.
bool EditRecord::saveFrame(Mode editing, const std::function<void()> &writeOwnColumns, bool displayBeforeCommit)
{
    m_saving = true;
    bool browserWritten = false;
    try {
        store::Transaction transaction;
        m_browser->requireShownRowStored(checkedColumnsOf(editing));
        if (writeOwnColumns)
            writeOwnColumns();
        m_browser->saveBoundTextBoxes(boundColumnsOf(editing));
        browserWritten = true;
        if (displayBeforeCommit)
            setMode(Mode::Display);
        transaction.commit();
    } catch (const store::StoreError &error) {
        m_failure = error;
        store::Database::rollbackIfPending();
        if (error.isDeskConflict())
            showStoredListing();
        else
            recoverFromFailedSave(browserWritten);
        m_saving = false;
        return false;
    }
    m_saving = false;
    return true;
}

// The columns of the frame's text boxes: all that its Update writes through the browser.
QStringList EditRecord::boundColumnsOf(Mode editing) const
{
    QStringList columns;
    for (const BoundBox &bound : std::as_const(m_boundBoxes)) {
        if (bound.frame == editing)
            columns.append(bound.column);
    }
    return columns;
}

// What the frame showed when it was read: its text boxes' columns, and the type the estate
// frame shows beside them.
QStringList EditRecord::checkedColumnsOf(Mode editing) const
{
    QStringList columns = boundColumnsOf(editing);
    if (editing == Mode::EstateEditing)
        columns.append(store::Column::EstateType);
    return columns;
}

// A listing another desk changed or closed: the window leaves editing and shows what is
// stored now (the next listing, when this one is gone).
void EditRecord::showStoredListing()
{
    setMode(Mode::Display);
    try {
        m_browser->requery();
    } catch (const store::StoreError &) {
        // The next move reports what is wrong with the file.
    }
    showPrice();
}

// Another desk's change is told as it is, titled alike in every frame; a full disk or a database held by another
// program is told in words, so the user knows what to do before pressing Update again; any other failure shows the
// frame's own text.
void EditRecord::tellUpdateFailed(const QString &text, const QString &title)
{
    if (m_failure && m_failure->isDeskConflict())
        Messages::show(m_failure->message(), ErrorTitle, Buttons::Ok, this);
    else if (m_failure && m_failure->isMachineFault())
        Messages::showError(m_failure->message(), this);
    else
        Messages::show(text, title, Buttons::Ok, this);
}

// After a rollback the browser shows what the file holds again; a frame still in editing
// keeps the user's texts.
void EditRecord::recoverFromFailedSave(bool browserWritten)
{
    if (!browserWritten)
        return;
    QList<QPair<QLineEdit *, QString>> edits;
    for (const BoundBox &bound : std::as_const(m_boundBoxes)) {
        if (bound.frame == m_modes.mode())
            edits.append({bound.box, bound.box->text()});
    }
    try {
        m_browser->requery();
    } catch (const store::StoreError &) {
        return;
    }
    for (const auto &[box, text] : edits) {
        box->setText(text);
        box->setModified(true);
    }
    showPrice();
}

// ---- estate frame ----------------------------------------------------------------------

void EditRecord::editEstate()
{
    QString type;
    try {
        type = store::EstateEditing::storedType(currentEstateKey());
    } catch (const store::StoreError &error) {
        Messages::showError(error.message(), this);
        return;
    }
    selectOptionFor(type);
    setMode(Mode::EstateEditing);
    m_estateAddressBox->setFocus();
}

void EditRecord::updateEstate()
{
    const QStringList matchedBefore = {m_estateType->text(), m_estateState->text(), m_estateCity->text()};
    const bool saved = saveFrame(
        Mode::EstateEditing, [this] { store::EstateEditing::writeType(currentEstateKey(), chosenType()); }, false);
    if (!saved) {
        tellUpdateFailed(UpdateFailed, ErrorTitle);
        return;
    }
    showPrice();
    setMode(Mode::Display);
    if (matchedBefore != QStringList{m_estateType->text(), m_estateState->text(), m_estateCity->text()})
        shell::ListingNotices::tellSaved(currentEstateKey().toLongLong());
}

void EditRecord::cancelEstate()
{
    restoreBoxesFromLabels(
        {{m_estateAddressBox, m_estateAddress}, {m_estateStateBox, m_estateState}, {m_estateCityBox, m_estateCity}});
    selectOptionFor(m_estateType->text());
    setMode(Mode::Display);
}

// "For Sale" and "For Rent" select their option; any other type leaves the options as they are.
void EditRecord::selectOptionFor(const QString &type)
{
    if (type == ForSale)
        m_forSale->setChecked(true);
    else if (type == ForRent)
        m_forRent->setChecked(true);
}

QString EditRecord::chosenType() const
{
    return m_forRent->isChecked() ? ForRent : ForSale;
}

// ---- conditions frame ------------------------------------------------------------------

void EditRecord::editConditions()
{
    setMode(Mode::ConditionsEditing);
    m_priceBox->setFocus();
    PriceBox::format(m_priceBox);
}

void EditRecord::updateConditions()
{
    // Leaving the box formats the price before it is saved, also when Update is pressed
    // without the focus leaving it (its access key).
    PriceBox::format(m_priceBox);
    if (priceIsRefused())
        return;
    const QString priceBefore = m_price->text();
    const bool saved = saveFrame(
        Mode::ConditionsEditing, [this] { store::EstateEditing::writeDollarCurrency(currentEstateKey()); }, true);
    if (!saved) {
        tellUpdateFailed(ConditionsUpdateFailed, QString());
        return;
    }
    showPrice();
    if (m_price->text() != priceBefore)
        shell::ListingNotices::tellSaved(currentEstateKey().toLongLong());
}

// A price that is not an amount in the user's locale (an emptied box would erase the stored
// price), or one too large to store, is refused as New Record refuses it, and the frame
// stays in editing.
bool EditRecord::priceIsRefused()
{
    const QString refusal = PriceBox::refusal(m_priceBox->text());
    if (refusal.isEmpty())
        return false;
    Messages::show(refusal, QStringLiteral("Warning!"), Buttons::Ok, this);
    m_priceBox->setFocus();
    return true;
}

void EditRecord::cancelConditions()
{
    m_detailsBox->setText(m_details->text());
    m_detailsBox->setModified(false);
    m_priceBox->setText(m_price->text());
    m_priceBox->setModified(false);
    setMode(Mode::Display);
}

// ---- customer frame --------------------------------------------------------------------

void EditRecord::editCustomer()
{
    setMode(Mode::CustomerEditing);
    m_customerFields.first().first->setFocus();
}

void EditRecord::showCustomerList()
{
    QWidget *owner = Windows::mainWindow() ? Windows::mainWindow() : this;
    QPointer<CustomerList> picker = new CustomerList(CustomerList::Target::EditRecord, owner);
    connect(picker, &CustomerList::customerPicked, this, [this](const store::CustomerRecord &customer) {
        QList<QLineEdit *> boxes;
        for (const auto &[box, label] : std::as_const(m_customerFields))
            boxes.append(box);
        CustomerList::fillBoxes(boxes, customer);
    });
    Windows::runModal(picker);
    delete picker.data();
}

void EditRecord::updateCustomer()
{
    if (!saveFrame(Mode::CustomerEditing, {}, false)) {
        tellUpdateFailed(UpdateFailed, ErrorTitle);
        return;
    }
    showPrice();
    setMode(Mode::Display);
}

void EditRecord::cancelCustomer()
{
    restoreBoxesFromLabels(m_customerFields);
    setMode(Mode::Display);
}
