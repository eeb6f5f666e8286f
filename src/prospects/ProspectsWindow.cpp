/*
 * Edits prospects and their wishes in one dialog: the list of all prospects is on the left, and on
 * the right are the prospect's form, the wishes list and the current wish's form. m_prospect holds
 * the prospect as edited and m_shown holds it as read from the store, and the two are compared to
 * decide whether to ask about unsaved changes. m_wish is the index of the wish in the wish form.
 * Before the selection moves, takeWishFromForm() copies that form back into m_prospect, and it
 * refuses bad prices. Signals from the lists are blocked whenever the code itself changes the
 * selection, so only the user's choices reach prospectChosen() and wishChosen(). Saving writes the
 * whole prospect and then rereads the list and the saved record.
 */
#include "prospects/ProspectsWindow.h"

#include "prospects/MatchLists.h"
#include "shell/Messages.h"
#include "shell/Regional.h"
#include "shell/ScreenFit.h"
#include "shell/TextLimit.h"
#include "store/StoreError.h"

#include <QButtonGroup>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <QTreeView>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <utility>

using shell::Buttons;
using shell::Messages;
using shell::Regional;

namespace {

const QString ForRent = QStringLiteral("For Rent");
const QString ForSale = QStringLiteral("For Sale");
const QString Title = QStringLiteral("Prospects");

// The limits of the prospect's columns, in characters.
constexpr int NameLimit = 15;
constexpr int PhoneLimit = 15;
constexpr int EmailLimit = 100;
constexpr int NoteLimit = 255;
constexpr int PlaceLimit = 15;
constexpr int WordsLimit = 50;

enum ListColumn { LastNameColumn, FirstNameColumn, Phone1Column, Phone2Column, OpenWishesColumn, StatusColumn };
enum WishColumn { TypeColumn, PlacesColumn, FromColumn, ToColumn, WordsColumn, EnteredColumn, WishStatusColumn };

// Makes a named line edit whose length is limited through TextLimit.
QLineEdit *box(const QString &name, int limit, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    shell::TextLimit::apply(edit, limit);
    return edit;
}

// Turns off auto-default, so Enter in a field never presses one of these buttons.
QPushButton *button(const QString &name, const QString &caption, QWidget *parent)
{
    auto *push = new QPushButton(caption, parent);
    push->setObjectName(name);
    push->setAutoDefault(false);
    return push;
}

// A place may have only a city, only a state, or both. For example, city "Lyon" with no state
// shows "Lyon"; a city and a state show "city, state".
QString placeText(const store::WishPlace &place)
{
    if (place.city.isEmpty())
        return place.state;
    if (place.state.isEmpty())
        return place.city;
    return place.city + QStringLiteral(", ") + place.state;
}

QString placesText(const QList<store::WishPlace> &places)
{
    QStringList texts;
    for (const store::WishPlace &place : places)
        texts.append(placeText(place));
    // The places of one wish are joined with "; " in a single column of the wishes list.
    return texts.join(QStringLiteral("; "));
}

QString amountText(const std::optional<store::Money> &amount)
{
    return amount ? Regional::currencyText(*amount) : QString();
}

// These two roles keep each place's parts on its item in the places list, so the wish is rebuilt
// from them rather than from the text shown. CityRole equals QListWidgetItem's data roles offset
// only by one, independent of the model roles above.
constexpr int StateRole = Qt::UserRole;
constexpr int CityRole = Qt::UserRole + 1;

// A price box's amount: none when empty; false when its text is no amount.
bool readPrice(const QLineEdit *box, std::optional<store::Money> &amount)
{
    // An empty box is a valid "no limit", and so is a box holding only spaces. Text that Regional
    // cannot read as an amount, or a negative amount, returns false; the amount is written even
    // then.
    const QString text = box->text().trimmed();
    if (text.isEmpty()) {
        amount.reset();
        return true;
    }
    amount = Regional::readAmount(text);
    return amount.has_value() && !amount->isNegative();
}

} // namespace

ProspectsWindow::ProspectsWindow(QWidget *owner, qint64 prospectId)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("Prospects"));
    setWindowTitle(Title);
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(buildList(), 2);
    auto *right = new QVBoxLayout;
    right->addWidget(buildProspectForm());
    right->addWidget(buildWishForm(), 1);
    auto *commands = new QHBoxLayout;
    QPushButton *newProspectButton = button(QStringLiteral("cmdNewProspect"), QStringLiteral("&New Prospect"), this);
    QPushButton *save = button(QStringLiteral("cmdSaveProspect"), QStringLiteral("&Save"), this);
    m_closeProspect = button(QStringLiteral("cmdCloseProspect"), QStringLiteral("C&lose Prospect"), this);
    QPushButton *done = button(QStringLiteral("cmdDone"), QStringLiteral("&Done"), this);
    commands->addWidget(newProspectButton);
    commands->addWidget(save);
    commands->addWidget(m_closeProspect);
    commands->addStretch();
    commands->addWidget(done);
    right->addLayout(commands);
    layout->addLayout(right, 3);
    connect(newProspectButton, &QPushButton::clicked, this, &ProspectsWindow::newProspect);
    connect(save, &QPushButton::clicked, this, &ProspectsWindow::saveProspect);
    connect(m_closeProspect, &QPushButton::clicked, this, &ProspectsWindow::closeProspect);
    connect(done, &QPushButton::clicked, this, &ProspectsWindow::reject);
    resize(1000, 560);
    shell::ScreenFit::keepOnScreen(this, {save, done});
    // A prospect id of 0 selects the first row; an empty store leaves the list empty, so the form
    // starts as a new prospect.
    reloadList(prospectId);
    if (m_lines.isEmpty())
        newProspect();
}

QWidget *ProspectsWindow::buildList()
{
    auto *frame = new QGroupBox(QStringLiteral("Prospects"), this);
    frame->setObjectName(QStringLiteral("frameProspects"));
    auto *layout = new QVBoxLayout(frame);
    auto *searchRow = new QHBoxLayout;
    auto *searchLabel = new QLabel(QStringLiteral("&Find (name or phone):"), frame);
    // The search box takes 31 characters, as much as two full names and a space.
    m_search = box(QStringLiteral("txtFindProspect"), NameLimit * 2 + 1, frame);
    searchLabel->setBuddy(m_search);
    searchRow->addWidget(searchLabel);
    searchRow->addWidget(m_search);
    layout->addLayout(searchRow);

    // Six columns, in the order of ListColumn. The first item of each row carries the prospect's
    // id.
    m_model = new QStandardItemModel(0, 6, this);
    m_model->setHorizontalHeaderLabels({QStringLiteral("Last Name"), QStringLiteral("First Name"),
                                        QStringLiteral("Phone 1"), QStringLiteral("Phone 2"),
                                        QStringLiteral("Open Wishes"), QStringLiteral("Status")});
    m_list = new QTreeView(frame);
    m_list->setObjectName(QStringLiteral("lstProspects"));
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->setAllColumnsShowFocus(true);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setModel(m_model);
    m_list->setAccessibleName(QStringLiteral("Prospects"));
    layout->addWidget(m_list);
    connect(m_search, &QLineEdit::textChanged, this, &ProspectsWindow::showFoundLines);
    // Any change of the current row, by mouse or keyboard, goes through prospectChosen(), which
    // may refuse it and move back.
    connect(m_list->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &ProspectsWindow::prospectChosen);
    return frame;
}

QWidget *ProspectsWindow::buildProspectForm()
{
    auto *frame = new QGroupBox(QStringLiteral("Prospect"), this);
    frame->setObjectName(QStringLiteral("frameProspect"));
    auto *form = new QFormLayout(frame);
    m_firstName = box(QStringLiteral("txtFirstName"), NameLimit, frame);
    m_lastName = box(QStringLiteral("txtLastName"), NameLimit, frame);
    m_phone1 = box(QStringLiteral("txtPhone1"), PhoneLimit, frame);
    m_phone2 = box(QStringLiteral("txtPhone2"), PhoneLimit, frame);
    m_email = box(QStringLiteral("txtEmail"), EmailLimit, frame);
    m_note = box(QStringLiteral("txtNote"), NoteLimit, frame);
    form->addRow(QStringLiteral("First Name :"), m_firstName);
    form->addRow(QStringLiteral("Last Name :"), m_lastName);
    form->addRow(QStringLiteral("Phone 1 :"), m_phone1);
    form->addRow(QStringLiteral("Phone 2 :"), m_phone2);
    form->addRow(QStringLiteral("E-mail :"), m_email);
    form->addRow(QStringLiteral("Note :"), m_note);
    return frame;
}

QWidget *ProspectsWindow::buildWishForm()
{
    auto *frame = new QGroupBox(QStringLiteral("Wishes"), this);
    frame->setObjectName(QStringLiteral("frameWishes"));
    auto *layout = new QVBoxLayout(frame);
    m_wishes = new QTreeWidget(frame);
    m_wishes->setObjectName(QStringLiteral("lstWishes"));
    m_wishes->setRootIsDecorated(false);
    m_wishes->setAllColumnsShowFocus(true);
    m_wishes->setHeaderLabels({QStringLiteral("Type"), QStringLiteral("Places"), QStringLiteral("Price From"),
                               QStringLiteral("Price To"), QStringLiteral("Words"), QStringLiteral("Entered"),
                               QStringLiteral("Status")});
    m_wishes->setAccessibleName(QStringLiteral("Wishes"));
    layout->addWidget(m_wishes);

    m_wishForm = new QWidget(frame);
    auto *form = new QFormLayout(m_wishForm);
    form->setContentsMargins(0, 0, 0, 0);
    auto *types = new QHBoxLayout;
    m_forRent = new QRadioButton(QStringLiteral("For Rent"), m_wishForm);
    m_forRent->setObjectName(QStringLiteral("optForRent"));
    m_forSale = new QRadioButton(QStringLiteral("For Sale"), m_wishForm);
    m_forSale->setObjectName(QStringLiteral("optForSale"));
    // The group makes the two types exclusive; showWish() always checks one of them.
    auto *typeGroup = new QButtonGroup(m_wishForm);
    typeGroup->addButton(m_forRent);
    typeGroup->addButton(m_forSale);
    types->addWidget(m_forRent);
    types->addWidget(m_forSale);
    types->addStretch();
    form->addRow(QStringLiteral("Looks for :"), types);

    m_places = new QListWidget(m_wishForm);
    m_places->setObjectName(QStringLiteral("lstPlaces"));
    // Keeps the places list to a few rows, so the other fields stay in view.
    m_places->setMaximumHeight(70);
    m_places->setAccessibleName(QStringLiteral("Places"));
    form->addRow(QStringLiteral("Places :"), m_places);
    auto *placeRow = new QHBoxLayout;
    m_city = box(QStringLiteral("txtCity"), PlaceLimit, m_wishForm);
    m_city->setPlaceholderText(QStringLiteral("City"));
    m_city->setAccessibleName(QStringLiteral("City"));
    m_state = box(QStringLiteral("txtState"), PlaceLimit, m_wishForm);
    m_state->setPlaceholderText(QStringLiteral("State"));
    m_state->setAccessibleName(QStringLiteral("State"));
    QPushButton *addPlaceButton = button(QStringLiteral("cmdAddPlace"), QStringLiteral("&Add Place"), m_wishForm);
    QPushButton *removePlaceButton =
        button(QStringLiteral("cmdRemovePlace"), QStringLiteral("&Remove Place"), m_wishForm);
    placeRow->addWidget(m_city);
    placeRow->addWidget(m_state);
    placeRow->addWidget(addPlaceButton);
    placeRow->addWidget(removePlaceButton);
    form->addRow(QString(), placeRow);

    auto *priceRow = new QHBoxLayout;
    // The price boxes have no length limit; readPrice() checks their contents instead.
    m_priceFrom = box(QStringLiteral("txtPriceFrom"), shell::TextLimit::None, m_wishForm);
    m_priceTo = box(QStringLiteral("txtPriceTo"), shell::TextLimit::None, m_wishForm);
    priceRow->addWidget(m_priceFrom);
    priceRow->addWidget(new QLabel(QStringLiteral("to"), m_wishForm));
    priceRow->addWidget(m_priceTo);
    m_priceFrom->setAccessibleName(QStringLiteral("Price from"));
    m_priceTo->setAccessibleName(QStringLiteral("Price to"));
    form->addRow(QStringLiteral("Price from :"), priceRow);
    m_words = box(QStringLiteral("txtWords"), WordsLimit, m_wishForm);
    form->addRow(QStringLiteral("Details contain :"), m_words);
    layout->addWidget(m_wishForm);

    auto *commands = new QHBoxLayout;
    QPushButton *newWishButton = button(QStringLiteral("cmdNewWish"), QStringLiteral("New &Wish"), frame);
    m_closeWish = button(QStringLiteral("cmdCloseWish"), QStringLiteral("Close W&ish"), frame);
    m_matches = button(QStringLiteral("cmdShowMatches"), QStringLiteral("&Matching Listings\u2026"), frame);
    commands->addWidget(newWishButton);
    commands->addWidget(m_closeWish);
    commands->addStretch();
    commands->addWidget(m_matches);
    layout->addLayout(commands);

    // Only the user's choices reach wishChosen(); showWishes() blocks this signal while it
    // rebuilds the list.
    connect(m_wishes, &QTreeWidget::currentItemChanged, this, &ProspectsWindow::wishChosen);
    connect(addPlaceButton, &QPushButton::clicked, this, &ProspectsWindow::addPlace);
    connect(removePlaceButton, &QPushButton::clicked, this, &ProspectsWindow::removePlace);
    connect(newWishButton, &QPushButton::clicked, this, &ProspectsWindow::newWish);
    connect(m_closeWish, &QPushButton::clicked, this, &ProspectsWindow::closeWish);
    connect(m_matches, &QPushButton::clicked, this, &ProspectsWindow::showMatches);
    return frame;
}

// ---- the list ---------------------------------------------------------------------------

void ProspectsWindow::reloadList(qint64 selectedId)
{
    try {
        // On a store error the list is shown empty rather than stale.
        m_lines = store::Prospects::all();
    } catch (const store::StoreError &error) {
        Messages::showError(error, this);
        m_lines.clear();
    }
    {
        const QSignalBlocker blocker(m_list->selectionModel());
        // Blocked so that rebuilding the rows does not fire prospectChosen() once for each row.
        showFoundLines();
    }
    for (int row = 0; row < m_model->rowCount(); ++row) {
        // A selectedId of 0 picks the first row. Otherwise the row with that id is picked, and
        // prospectChosen() reads it, even when it is the prospect already shown if m_readAgain is
        // set.
        if (selectedId == 0 || m_model->item(row)->data().toLongLong() == selectedId) {
            m_list->setCurrentIndex(m_model->index(row, 0));
            prospectChosen();
            return;
        }
    }
    // The prospect may be hidden by the search text; it is then shown in the form without a
    // selected row.
    if (selectedId != 0) {
        if (const std::optional<store::Prospect> prospect = store::Prospects::read(selectedId))
            showProspect(*prospect);
    }
    // Reached only when no row was chosen, so a pending reread cannot leak into the next choice.
    m_readAgain = false;
}

void ProspectsWindow::showFoundLines()
{
    const QSignalBlocker blocker(m_list->selectionModel());
    m_model->removeRows(0, m_model->rowCount());
    // The lines are filtered in memory from m_lines by the search text; nothing is read from the
    // store while typing.
    for (const store::ProspectLine &line : store::Prospects::found(m_lines, m_search->text())) {
        QList<QStandardItem *> items{new QStandardItem(line.lastName),
                                     new QStandardItem(line.firstName),
                                     new QStandardItem(line.phone1),
                                     new QStandardItem(line.phone2),
                                     new QStandardItem(QString::number(line.openWishes)),
                                     new QStandardItem(line.open ? QStringLiteral("open") : QStringLiteral("closed"))};
        // setData() without a role stores the id under Qt::UserRole + 1, which data() without a
        // role reads back.
        items.first()->setData(line.id);
        m_model->appendRow(items);
    }
    for (int row = 0; row < m_model->rowCount(); ++row) {
        // The row of the prospect in the form is selected again with signals still blocked. An id
        // of 0 is a new prospect, which has no row.
        if (m_model->item(row)->data().toLongLong() == m_prospect.id && m_prospect.id != 0)
            m_list->setCurrentIndex(m_model->index(row, 0));
    }
}

void ProspectsWindow::prospectChosen()
{
    const QModelIndex current = m_list->currentIndex();
    if (!current.isValid())
        return;
    const qint64 id = m_model->item(current.row())->data().toLongLong();
    // Choosing the row already shown does nothing, unless a save or close has asked for a reread.
    if (id == m_prospect.id && !m_readAgain)
        return;
    // std::exchange clears m_readAgain and returns it. After a save there is nothing to settle, so
    // the question is skipped; otherwise the user may save, discard or cancel.
    if (!std::exchange(m_readAgain, false) && !settleUnsavedChanges()) {
        // Cancelling rebuilds the rows, which selects the shown prospect's row again without a
        // signal.
        showFoundLines(); // back to the prospect shown
        return;
    }
    try {
        if (const std::optional<store::Prospect> prospect = store::Prospects::read(id))
            showProspect(*prospect);
    } catch (const store::StoreError &error) {
        Messages::showError(error, this);
    }
}

// ---- the form ---------------------------------------------------------------------------

void ProspectsWindow::showProspect(const store::Prospect &prospect)
{
    m_prospect = prospect;
    m_shown = prospect;
    m_firstName->setText(prospect.firstName);
    m_lastName->setText(prospect.lastName);
    m_phone1->setText(prospect.phone1);
    m_phone2->setText(prospect.phone2);
    m_email->setText(prospect.email);
    m_note->setText(prospect.note);
    // Setting m_wish to -1 makes the first wish a change of choice. For example, with wishes,
    // setCurrentItem(0) fires wishChosen(): takeWishFromForm() has nothing to take, m_wish becomes
    // 0 and the form fills. Without wishes, the form shows an empty, disabled wish.
    m_wish = -1;
    showWishes();
    if (!m_prospect.wishes.isEmpty())
        m_wishes->setCurrentItem(m_wishes->topLevelItem(0));
    else
        showWish();
}

void ProspectsWindow::showWishes()
{
    // Blocked so that clear() and the reselection below do not call wishChosen().
    const QSignalBlocker blocker(m_wishes);
    m_wishes->clear();
    for (const store::Wish &wish : std::as_const(m_prospect.wishes)) {
        auto *item = new QTreeWidgetItem(m_wishes);
        item->setText(TypeColumn, wish.estateType);
        item->setText(PlacesColumn, placesText(wish.places));
        item->setText(FromColumn, amountText(wish.priceFrom));
        item->setText(ToColumn, amountText(wish.priceTo));
        item->setText(WordsColumn, wish.words);
        item->setText(EnteredColumn, Regional::shortDate(wish.entered));
        item->setText(WishStatusColumn, wish.open ? QStringLiteral("open") : QStringLiteral("closed"));
    }
    // The selection is restored by index, because clear() deletes every item.
    if (m_wish >= 0 && m_wish < m_wishes->topLevelItemCount())
        m_wishes->setCurrentItem(m_wishes->topLevelItem(m_wish));
}

void ProspectsWindow::wishChosen()
{
    const int chosen = m_wishes->indexOfTopLevelItem(m_wishes->currentItem());
    if (chosen == m_wish)
        return;
    // A form that cannot be taken, because of a bad price or an upside-down range, keeps the
    // selection on the wish being edited, with signals blocked so this does not run again.
    if (!takeWishFromForm()) {
        const QSignalBlocker blocker(m_wishes);
        m_wishes->setCurrentItem(m_wishes->topLevelItem(m_wish));
        return;
    }
    m_wish = chosen;
    // The list is rebuilt so the row of the wish just left shows the values taken from the form.
    showWishes();
    showWish();
}

void ProspectsWindow::showWish()
{
    // m_showing is true only while the form is being filled from the wish.
    m_showing = true;
    m_places->clear();
    m_state->clear();
    m_city->clear();
    const bool shown = m_wish >= 0 && m_wish < m_prospect.wishes.size();
    // With no wish at m_wish, a default Wish is shown. Its type is not "For Rent", so For Sale is
    // checked.
    const store::Wish wish = shown ? m_prospect.wishes.at(m_wish) : store::Wish();
    (wish.estateType == ForRent ? m_forRent : m_forSale)->setChecked(true);
    for (const store::WishPlace &place : wish.places) {
        auto *item = new QListWidgetItem(placeText(place), m_places);
        item->setData(StateRole, place.state);
        item->setData(CityRole, place.city);
    }
    // The prices go back in edit form, the same text that currentWishDiffers() compares against.
    m_priceFrom->setText(wish.priceFrom ? Regional::amountEditText(*wish.priceFrom) : QString());
    m_priceTo->setText(wish.priceTo ? Regional::amountEditText(*wish.priceTo) : QString());
    m_words->setText(wish.words);
    // A closed wish is history: shown, not changed.
    m_wishForm->setEnabled(shown && wish.open);
    m_showing = false;
    enableCommands();
}

void ProspectsWindow::enableCommands()
{
    const bool wishShown = m_wish >= 0 && m_wish < m_prospect.wishes.size();
    // Closing a wish and listing its matches apply only to an open wish; closing a prospect needs
    // a saved, open one.
    m_closeWish->setEnabled(wishShown && m_prospect.wishes.at(m_wish).open);
    m_matches->setEnabled(wishShown && m_prospect.wishes.at(m_wish).open);
    m_closeProspect->setEnabled(m_prospect.id != 0 && m_prospect.open);
}

// Puts what the wish form shows into the wish; false, with the reason told, when a price
// is no amount or the range is upside down.
bool ProspectsWindow::takeWishFromForm()
{
    // There is nothing to take when no wish is in the form or the wish is closed, since its form
    // is disabled.
    if (m_wish < 0 || m_wish >= m_prospect.wishes.size() || !m_prospect.wishes.at(m_wish).open)
        return true;
    // A city or state still typed but not added becomes a place first, so it is not lost.
    if (!m_state->text().trimmed().isEmpty() || !m_city->text().trimmed().isEmpty())
        addPlace();
    // The wish is edited as a copy, so a refused price leaves m_prospect unchanged.
    store::Wish wish = m_prospect.wishes.at(m_wish);
    if (!readPrice(m_priceFrom, wish.priceFrom) || !readPrice(m_priceTo, wish.priceTo)) {
        Messages::show(QStringLiteral("Please enter the prices as amounts, or leave them empty."),
                       QStringLiteral("Warning!"), Buttons::Ok, this);
        return false;
    }
    // Both limits must be given for the range check. For example, from 500 to 200 is refused; from
    // 500 with no upper limit passes.
    if (wish.priceFrom && wish.priceTo && *wish.priceFrom > *wish.priceTo) {
        Messages::show(QStringLiteral("The lowest price is above the highest price."), QStringLiteral("Warning!"),
                       Buttons::Ok, this);
        return false;
    }
    wish.estateType = m_forRent->isChecked() ? ForRent : ForSale;
    wish.places.clear();
    for (int row = 0; row < m_places->count(); ++row)
        wish.places.append(
            {m_places->item(row)->data(StateRole).toString(), m_places->item(row)->data(CityRole).toString()});
    wish.words = m_words->text().trimmed();
    m_prospect.wishes[m_wish] = wish;
    return true;
}

bool ProspectsWindow::takeProspectFromForm()
{
    // Either name is enough; only both being empty is refused.
    if (m_firstName->text().trimmed().isEmpty() && m_lastName->text().trimmed().isEmpty()) {
        Messages::show(QStringLiteral("Please enter the prospect's name."), QStringLiteral("Warning!"), Buttons::Ok,
                       this);
        m_firstName->setFocus();
        return false;
    }
    if (!takeWishFromForm())
        return false;
    m_prospect.firstName = m_firstName->text().trimmed();
    m_prospect.lastName = m_lastName->text().trimmed();
    m_prospect.phone1 = m_phone1->text().trimmed();
    m_prospect.phone2 = m_phone2->text().trimmed();
    m_prospect.email = m_email->text().trimmed();
    m_prospect.note = m_note->text().trimmed();
    // Every wish needs a place, closed ones included. The first wish without one is selected, and
    // that selection itself takes the current form through wishChosen().
    for (int i = 0; i < m_prospect.wishes.size(); ++i) {
        if (m_prospect.wishes.at(i).places.isEmpty()) {
            m_wishes->setCurrentItem(m_wishes->topLevelItem(i));
            Messages::show(QStringLiteral("Please name at least one place for each wish: a city, a state, or both."),
                           QStringLiteral("Warning!"), Buttons::Ok, this);
            m_city->setFocus();
            return false;
        }
    }
    return true;
}

// ---- commands ---------------------------------------------------------------------------

void ProspectsWindow::newProspect()
{
    // The user may save, discard or cancel the prospect being left; cancelling keeps everything as
    // it is.
    if (!settleUnsavedChanges())
        return;
    {
        // Signals are blocked so that clearing the row does not call prospectChosen().
        const QSignalBlocker blocker(m_list->selectionModel());
        m_list->clearSelection();
        m_list->setCurrentIndex(QModelIndex());
    }
    store::Prospect prospect;
    store::Wish wish;
    wish.entered = Regional::today();
    // A new prospect has id 0 and starts with one wish entered today, so the wish form is ready to
    // fill.
    prospect.wishes = {wish};
    showProspect(prospect);
    m_firstName->setFocus();
}

bool ProspectsWindow::saveProspect()
{
    if (!takeProspectFromForm())
        return false;
    try {
        // The store returns the saved prospect's id, which is new for a new prospect.
        const qint64 id = store::Prospects::save(m_prospect);
        // The reread shows the record as stored, so m_shown matches it and the form no longer
        // counts as changed.
        m_readAgain = true;
        reloadList(id);
        return true;
    } catch (const store::ProspectChanged &error) {
        Messages::showError(error, this);
        m_readAgain = true;
        reloadList(m_prospect.id);
    } catch (const store::StoreError &error) {
        Messages::showError(error, this);
    }
    return false;
}

bool ProspectsWindow::currentWishDiffers() const
{
    // A closed wish or no wish has a disabled form, so nothing there can differ.
    if (m_wish < 0 || m_wish >= m_prospect.wishes.size() || !m_prospect.wishes.at(m_wish).open)
        return false;
    const store::Wish &wish = m_prospect.wishes.at(m_wish);
    QList<store::WishPlace> places;
    for (int row = 0; row < m_places->count(); ++row)
        places.append(
            {m_places->item(row)->data(StateRole).toString(), m_places->item(row)->data(CityRole).toString()});
    const auto priceText = [](const std::optional<store::Money> &amount) {
        return amount ? Regional::amountEditText(*amount) : QString();
    };
    // The form is compared with the wish field by field. A typed but not added city or state
    // counts as a change, and prices are compared as text, so any text other than the one
    // amountEditText gives counts as a change.
    return (m_forRent->isChecked() ? ForRent : ForSale) != wish.estateType || places != wish.places
           || !m_state->text().trimmed().isEmpty() || !m_city->text().trimmed().isEmpty()
           || m_priceFrom->text().trimmed() != priceText(wish.priceFrom)
           || m_priceTo->text().trimmed() != priceText(wish.priceTo) || m_words->text().trimmed() != wish.words;
}

bool ProspectsWindow::hasUnsavedChanges() const
{
    // A new prospect with no name yet is not asked about, so leaving an empty new form never asks
    // a question.
    const bool newAndEmpty =
        m_prospect.id == 0 && m_firstName->text().trimmed().isEmpty() && m_lastName->text().trimmed().isEmpty();
    if (newAndEmpty)
        return false;
    // A new prospect with a name always counts as unsaved. A saved one counts as unsaved when any
    // trimmed field, the taken wishes or the wish form differ from what was read.
    return m_prospect.id == 0 || m_firstName->text().trimmed() != m_shown.firstName
           || m_lastName->text().trimmed() != m_shown.lastName || m_phone1->text().trimmed() != m_shown.phone1
           || m_phone2->text().trimmed() != m_shown.phone2 || m_email->text().trimmed() != m_shown.email
           || m_note->text().trimmed() != m_shown.note || m_prospect.wishes != m_shown.wishes || currentWishDiffers();
}

bool ProspectsWindow::settleUnsavedChanges()
{
    if (!hasUnsavedChanges())
        return true;
    switch (Messages::show(QStringLiteral("Save the changes to this prospect?"), Title, Buttons::YesNoCancel, this)) {
    case shell::Answer::Yes:
        // Saving may fail its checks or in the store; false then keeps the user where they are.
        return saveProspect();
    case shell::Answer::No:
        // Discarding puts back the prospect as read, dropping wish edits already taken from the
        // form.
        m_prospect = m_shown;
        return true;
    default:
        return false;
    }
}

// Done and Escape both come here, so the dialog closes only after the changes are settled.
void ProspectsWindow::reject()
{
    if (settleUnsavedChanges())
        QDialog::reject();
}

void ProspectsWindow::closeProspect()
{
    if (m_prospect.id == 0 || !m_prospect.open)
        return;
    if (Messages::show(QStringLiteral("Close this prospect and every wish of theirs? They are kept, and match no "
                                      "listing any more."),
                       Title, Buttons::OkCancel, this)
        != shell::Answer::Ok)
        return;
    // The prospect is read again even when closing failed, so the form shows what the store holds.
    const qint64 id = m_prospect.id;
    try {
        store::Prospects::close(id, m_prospect.changes);
    } catch (const store::StoreError &error) {
        Messages::showError(error, this);
    }
    m_readAgain = true;
    reloadList(id);
}

void ProspectsWindow::newWish()
{
    // The current wish's form is taken first, so a bad price stops the new wish from being added.
    if (!takeWishFromForm())
        return;
    store::Wish wish;
    wish.entered = Regional::today();
    m_prospect.wishes.append(wish);
    // The new wish becomes the current one. showWishes() then selects it without a signal and
    // showWish() fills its empty form.
    m_wish = int(m_prospect.wishes.size()) - 1;
    showWishes();
    showWish();
    m_city->setFocus();
}

// The wish is kept, closed, and saved with the prospect at once.
void ProspectsWindow::closeWish()
{
    if (m_wish < 0 || m_wish >= m_prospect.wishes.size())
        return;
    if (!takeWishFromForm())
        return;
    // The wish is closed in m_prospect and the whole prospect is saved at once, with the same
    // checks as Save, so a wish without a place stops it.
    m_prospect.wishes[m_wish].open = false;
    saveProspect();
}

void ProspectsWindow::addPlace()
{
    const QString state = m_state->text().trimmed();
    const QString city = m_city->text().trimmed();
    // Either part alone makes a place; with both empty nothing is added.
    if (state.isEmpty() && city.isEmpty())
        return;
    // A WishPlace takes the state first and then the city, the same order takeWishFromForm()
    // rebuilds it in.
    auto *item = new QListWidgetItem(placeText({state, city}), m_places);
    item->setData(StateRole, state);
    item->setData(CityRole, city);
    m_state->clear();
    m_city->clear();
}

void ProspectsWindow::removePlace()
{
    // Deleting a QListWidgetItem removes it from its list; when no item is current nothing is
    // deleted.
    delete m_places->currentItem();
}

void ProspectsWindow::showMatches()
{
    // The form is taken first, so the matches are for the wish as shown, even if it is not saved
    // yet.
    if (!takeWishFromForm() || m_wish < 0)
        return;
    const store::Wish wish = m_prospect.wishes.at(m_wish);
    if (wish.places.isEmpty()) {
        Messages::show(QStringLiteral("Please name at least one place for each wish: a city, a state, or both."),
                       QStringLiteral("Warning!"), Buttons::Ok, this);
        return;
    }
    // The names are trimmed together, so a prospect with only one name has no stray space.
    const QString whose = (m_firstName->text() + QLatin1Char(' ') + m_lastName->text()).trimmed();
    prospects::openModal(new prospects::WishMatches(wish, whose, this));
}
