/*
 * Runs a two-step import of an old database through ImportRunner. Check sends a request marked
 * check; showResult then either hands the outcome to showChecked or reports a failure. showChecked
 * sets m_checked and either enables Import or offers Import the Rest. startImport runs only after
 * a check and adds the type map read from the per-word combo boxes. Any edit of the file,
 * pictures, locale or code page calls forgetCheck, so a new check is needed. While the runner
 * works, setRunning disables the inputs, and closing or Escape is refused.
 */
#include "legacy/ImportOldDatabase.h"

#include "legacy/EstateTypes.h"
#include "shell/Appearance.h"
#include "shell/ScreenFit.h"
#include "shell/Messages.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

using legacy::ImportRunner;

namespace {

// number is the value handed to the runner as the combo item's data; name is the text shown.
struct CodePage {
    int number;
    const char *name;
};

// The array order is the combo order, so 1252, added first, starts out selected.
const CodePage CodePages[] = {
    {1252, "1252 Western European"}, {1254, "1254 Turkish"}, {1250, "1250 Central European"},
    {1251, "1251 Cyrillic"},         {1253, "1253 Greek"},   {1257, "1257 Baltic"},
};

// The returned row, not the edit, is the field the form holds; that is why the caption lookup
// below passes box->parentWidget().
QWidget *withButton(QLineEdit *edit, QPushButton *button)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(edit, 1);
    layout->addWidget(button);
    return row;
}

// Returns the same pointer so that it can name a widget inside the member initializers.
template <typename T>
T *named(T *widget, const char *name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

} // namespace

// Members are initialized in declaration order, and m_typesBox comes before m_typesGrid, so the
// grid's box already exists when the grid is built.
ImportOldDatabase::ImportOldDatabase(QWidget *parent)
    : QDialog(parent)
    , m_file(named(new QLineEdit, "txtFile"))
    , m_pictures(named(new QLineEdit, "txtPictures"))
    , m_locale(named(new QLineEdit, "txtLocale"))
    , m_codePage(named(new QComboBox, "cmbCodePage"))
    , m_chooseFile(named(new QPushButton(QStringLiteral("Browse...")), "cmdBrowseFile"))
    , m_choosePictures(named(new QPushButton(QStringLiteral("Browse...")), "cmdBrowsePictures"))
    , m_check(named(new QPushButton(QStringLiteral("Check")), "cmdCheck"))
    , m_import(named(new QPushButton(QStringLiteral("Import")), "cmdImport"))
    , m_importRest(named(new QPushButton(QStringLiteral("Import the Rest")), "cmdImportRest"))
    , m_close(named(new QPushButton(QStringLiteral("Close")), "cmdClose"))
    , m_progress(named(new QProgressBar, "prgImport"))
    , m_status(named(new QLabel, "lblStatus"))
    , m_report(named(new QPlainTextEdit, "txtReport"))
    , m_typesBox(named(new QGroupBox(QStringLiteral("Estate types")), "grpTypes"))
    , m_typesGrid(new QGridLayout(m_typesBox))
{
    setObjectName(QStringLiteral("ImportOldDatabase"));
    setWindowTitle(QStringLiteral("Import Old Database"));
    shell::Appearance::useWindowBackground(this);
    resize(640, 600);

    for (const CodePage &page : CodePages)
        m_codePage->addItem(QString::fromLatin1(page.name), page.number);
    m_pictures->setPlaceholderText(QStringLiteral("The folder that holds the old Pictures folder (optional)"));
    m_locale->setPlaceholderText(QStringLiteral("Found from the old file's amounts"));
    m_locale->setToolTip(QStringLiteral("How the old computer wrote amounts, for example en_US or tr_TR; left empty, "
                                        "the one format every amount text of the file reads in"));
    m_codePage->setToolTip(QStringLiteral("The code page of texts in Access 97 files"));
    // A 0..1 range at 0 shows an empty bar; start() switches to 0..0, the busy indicator, until
    // progress arrives.
    m_progress->setRange(0, 1);
    m_progress->setValue(0);
    m_status->setWordWrap(true);
    m_report->setReadOnly(true);
    m_report->setAccessibleName(QStringLiteral("Import report"));
    m_report->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_typesBox->setVisible(false);
    // Import stays off until a check finds no problems; Import the Rest appears only when it finds
    // some.
    m_import->setEnabled(false);
    m_importRest->setVisible(false);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Old database :"), withButton(m_file, m_chooseFile));
    form->addRow(QStringLiteral("Pictures from :"), withButton(m_pictures, m_choosePictures));
    // The captions name the boxes beside them, for screen readers too.
    for (QLineEdit *box : {m_file, m_pictures}) {
        if (auto *caption = qobject_cast<QLabel *>(form->labelForField(box->parentWidget()))) {
            caption->setBuddy(box);
            // "Old database :" gives the accessible name "Old database".
            box->setAccessibleName(caption->text().remove(QLatin1Char(':')).trimmed());
        }
    }
    form->addRow(QStringLiteral("Amounts written as :"), m_locale);
    form->addRow(QStringLiteral("Access 97 code page :"), m_codePage);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_check);
    buttons->addWidget(m_import);
    buttons->addWidget(m_close);

    auto *layout = new QVBoxLayout(this);
    auto *note = new QLabel(QStringLiteral("Brings the listings, customers, pictures and report entries of an old "
                                           "Kelvora database into this one. This database must be empty. Check shows "
                                           "what will come in before anything is written."));
    note->setWordWrap(true);
    layout->addWidget(note);
    layout->addLayout(form);
    layout->addWidget(m_progress);
    layout->addWidget(m_status);
    layout->addWidget(m_report, 1);
    layout->addWidget(m_importRest, 0, Qt::AlignLeft);
    layout->addWidget(m_typesBox);
    layout->addLayout(buttons);

    // Enter starts a check, never an import.
    m_check->setDefault(true);
    connect(m_chooseFile, &QPushButton::clicked, this, &ImportOldDatabase::chooseFile);
    connect(m_choosePictures, &QPushButton::clicked, this, &ImportOldDatabase::choosePicturesFolder);
    connect(m_check, &QPushButton::clicked, this, &ImportOldDatabase::startCheck);
    connect(m_import, &QPushButton::clicked, this, [this] { startImport(false); });
    connect(m_importRest, &QPushButton::clicked, this, [this] { startImport(true); });
    connect(m_close, &QPushButton::clicked, this, &QDialog::close);
    // What was checked is what is imported: any change asks for a new check.
    for (QLineEdit *edit : {m_file, m_pictures, m_locale})
        connect(edit, &QLineEdit::textChanged, this, &ImportOldDatabase::forgetCheck);
    // A change of code page also drops the check, as the text edits do above.
    connect(m_codePage, &QComboBox::currentIndexChanged, this, &ImportOldDatabase::forgetCheck);
    connect(&m_runner, &ImportRunner::progressed, this, &ImportOldDatabase::showProgress);
    connect(&m_runner, &ImportRunner::finished, this, &ImportOldDatabase::showResult);
    shell::ScreenFit::keepOnScreen(this, {m_check, m_import, m_importRest, m_close});
}

void ImportOldDatabase::chooseFile()
{
    const QString file =
        QFileDialog::getOpenFileName(this, QStringLiteral("Old Database"), m_file->text(),
                                     QStringLiteral("Access databases (*.mdb *.accdb);;All files (*)"));
    // An empty result means the dialog was cancelled, and the text is kept. Setting new text fires
    // textChanged and so forgetCheck.
    if (!file.isEmpty())
        m_file->setText(QDir::toNativeSeparators(file));
}

void ImportOldDatabase::choosePicturesFolder()
{
    const QString folder = QFileDialog::getExistingDirectory(this, QStringLiteral("Folder of the Old Pictures Folder"),
                                                             m_pictures->text());
    if (!folder.isEmpty())
        m_pictures->setText(QDir::toNativeSeparators(folder));
}

// The item data turns the shown "1254 Turkish" into 1254.
ImportRunner::Request ImportOldDatabase::request() const
{
    ImportRunner::Request request;
    request.file = m_file->text().trimmed();
    request.picturesFolder = m_pictures->text().trimmed();
    request.locale = m_locale->text().trimmed();
    request.codePage = m_codePage->currentData().toInt();
    return request;
}

void ImportOldDatabase::startCheck()
{
    // Ignores a second click while a run is under way.
    if (m_runner.isRunning())
        return;
    if (m_file->text().trimmed().isEmpty()) {
        shell::Messages::show(QStringLiteral("Please choose the old database to import!"), QStringLiteral("Warning!"),
                              shell::Buttons::Ok, this);
        return;
    }
    // The old check is dropped first, so a check that then fails leaves Import disabled.
    forgetCheck();
    ImportRunner::Request check = request();
    check.check = true;
    m_status->setText(QStringLiteral("Reading the old database..."));
    start(Step::Check, check);
}

void ImportOldDatabase::startImport(bool skipBadRows)
{
    // This guards the lambdas too: no import runs without a check made since the last edit.
    if (m_runner.isRunning() || !m_checked)
        return;
    // The type map is read from the combo boxes now, so choices changed after the check still
    // count.
    ImportRunner::Request import = request();
    import.skipBadRows = skipBadRows;
    import.typeMap = typeMap();
    m_status->setText(QStringLiteral("Importing..."));
    start(Step::Import, import);
}

// m_step records which step is running so showResult can tell a check's outcome from an import's.
void ImportOldDatabase::start(Step step, const ImportRunner::Request &request)
{
    m_step = step;
    m_report->clear();
    m_progress->setRange(0, 0);
    setRunning(true);
    m_runner.start(request);
}

void ImportOldDatabase::forgetCheck()
{
    m_checked = false;
    m_import->setEnabled(false);
    m_importRest->setVisible(false);
    m_typesBox->setVisible(false);
}

void ImportOldDatabase::showProgress(qint64 done, qint64 total)
{
    // With no total known the bar stays busy, and the division below never divides by zero.
    if (total <= 0)
        return;
    // A progress bar counts in int; large counts are shown in thousandths.
    m_progress->setRange(0, 1000);
    // For done 2500 of total 10000 the value is 250, a quarter of the bar; qBound keeps done
    // beyond total at 1000.
    m_progress->setValue(int(qBound<qint64>(qint64(0), done * 1000 / total, qint64(1000))));
}

void ImportOldDatabase::showResult(const ImportRunner::Result &result)
{
    setRunning(false);
    m_progress->setRange(0, 1);
    m_progress->setValue(result.succeeded ? 1 : 0);
    // A check that found problems still goes to showChecked, which offers Import the Rest. A check
    // that failed outright falls through to the error below.
    if (m_step == Step::Check && (result.succeeded || result.hasProblems)) {
        showChecked(result);
        return;
    }
    // The report is shown when there is one, otherwise the result's message.
    m_report->setPlainText(result.report.isEmpty() ? result.text : result.report);
    if (result.succeeded) {
        // After a successful import Import is disabled again, so the same file needs a new check
        // before it can come in twice.
        forgetCheck();
        m_status->setText(QStringLiteral("The old database has been imported."));
    } else {
        m_status->setText(m_step == Step::Check ? QStringLiteral("The old database cannot be imported.")
                                                : QStringLiteral("The import failed."));
        shell::Messages::showError(result.text, this);
    }
}

// What the check found, before anything is written.
void ImportOldDatabase::showChecked(const ImportRunner::Result &result)
{
    // Set even when there are problems, so startImport accepts the Import the Rest click.
    m_checked = true;
    m_report->setPlainText(result.report);
    showTypes(result.types);
    if (!result.hasProblems) {
        m_import->setEnabled(true);
        m_import->setFocus();
        m_status->setText(QStringLiteral("Nothing is written yet. The report shows what will come in; Import brings "
                                         "it in."));
        return;
    }
    m_import->setEnabled(false);
    // For 3 rows left out the button reads "Import the Rest (leaves 3 rows out)"; 1 row gets the
    // singular wording.
    m_importRest->setText(result.rowsLeftOut == 1
                              ? QStringLiteral("Import the Rest (leaves 1 row out)")
                              : QStringLiteral("Import the Rest (leaves %1 rows out)").arg(result.rowsLeftOut));
    m_importRest->setVisible(true);
    m_status->setText(result.text);
}

// A choice for each estate type word of the file: what For Rent and For Sale will show.
void ImportOldDatabase::showTypes(const QList<legacy::ImportReport::Type> &types)
{
    // Rows from an earlier check are removed before new ones are built, so a second check does not
    // stack rows.
    for (const auto &[word, choice] : m_typeChoices)
        delete choice;
    m_typeChoices.clear();
    while (QLayoutItem *item = m_typesGrid->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (int i = 0; i < types.size(); ++i) {
        const legacy::ImportReport::Type &type = types.at(i);
        auto *choice = named(new QComboBox, qPrintable(QStringLiteral("cmbType(%1)").arg(i)));
        // Only a word with no shown type gets the "keep" entry, whose empty data makes findData
        // select it. A word already shown as For Rent selects that entry instead.
        if (type.shownAs.isEmpty())
            choice->addItem(QStringLiteral("Keep as it is (only Search finds them)"), QString());
        choice->addItem(legacy::EstateTypes::ForRent, legacy::EstateTypes::ForRent);
        choice->addItem(legacy::EstateTypes::ForSale, legacy::EstateTypes::ForSale);
        choice->setCurrentIndex(choice->findData(type.shownAs));
        auto *label = named(new QLabel(QStringLiteral("\"%1\" (%2):").arg(type.word).arg(type.estates)),
                            qPrintable(QStringLiteral("lblType(%1)").arg(i)));
        m_typesGrid->addWidget(label, i, 0);
        m_typesGrid->addWidget(choice, i, 1);
        // The word is kept beside its combo so typeMap can pair them.
        m_typeChoices.append({type.word, choice});
    }
    m_typesBox->setVisible(!types.isEmpty());
}

// Words left at "keep" are omitted. A word set to For Sale, such as DEVREN, gives "DEVREN=For
// Sale".
QString ImportOldDatabase::typeMap() const
{
    legacy::EstateTypes types;
    for (const auto &[word, choice] : m_typeChoices) {
        if (!choice->currentData().toString().isEmpty())
            types.choose(word, choice->currentData().toString());
    }
    return types.mapText();
}

// On finish Import is not re-enabled here; showChecked decides that. Import the Rest is enabled,
// but it shows only when showChecked made it visible.
void ImportOldDatabase::setRunning(bool running)
{
    for (QWidget *control : std::initializer_list<QWidget *>{m_file, m_pictures, m_locale, m_codePage, m_chooseFile,
                                                             m_choosePictures, m_check, m_close, m_typesBox})
        control->setEnabled(!running);
    if (running) {
        m_import->setEnabled(false);
        m_importRest->setEnabled(false);
    } else {
        m_importRest->setEnabled(true);
    }
}

void ImportOldDatabase::closeEvent(QCloseEvent *event)
{
    // The import runs to its end (or its time limit), so that its outcome is always told.
    if (m_runner.isRunning())
        event->ignore();
    else
        QDialog::closeEvent(event);
}

// Escape would reject and hide the dialog without passing through closeEvent, so it is ignored
// while the runner works.
void ImportOldDatabase::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && m_runner.isRunning())
        return;
    QDialog::keyPressEvent(event);
}
