#include "legacy/ImportOldDatabase.h"

#include "shell/Appearance.h"
#include "shell/Messages.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFormLayout>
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

struct CodePage {
    int number;
    const char *name;
};

const CodePage CodePages[] = {
    {1252, "1252 Western European"}, {1254, "1254 Turkish"}, {1250, "1250 Central European"},
    {1251, "1251 Cyrillic"},         {1253, "1253 Greek"},   {1257, "1257 Baltic"},
};

QWidget *withButton(QLineEdit *edit, QPushButton *button)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(edit, 1);
    layout->addWidget(button);
    return row;
}

template <typename T>
T *named(T *widget, const char *name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

} // namespace

ImportOldDatabase::ImportOldDatabase(QWidget *parent)
    : QDialog(parent)
    , m_file(named(new QLineEdit, "txtFile"))
    , m_pictures(named(new QLineEdit, "txtPictures"))
    , m_locale(named(new QLineEdit(QLocale().name()), "txtLocale"))
    , m_codePage(named(new QComboBox, "cmbCodePage"))
    , m_chooseFile(named(new QPushButton(QStringLiteral("Browse...")), "cmdBrowseFile"))
    , m_choosePictures(named(new QPushButton(QStringLiteral("Browse...")), "cmdBrowsePictures"))
    , m_import(named(new QPushButton(QStringLiteral("Import")), "cmdImport"))
    , m_close(named(new QPushButton(QStringLiteral("Close")), "cmdClose"))
    , m_progress(named(new QProgressBar, "prgImport"))
    , m_status(named(new QLabel, "lblStatus"))
    , m_report(named(new QPlainTextEdit, "txtReport"))
{
    setObjectName(QStringLiteral("ImportOldDatabase"));
    setWindowTitle(QStringLiteral("Import Old Database"));
    shell::Appearance::useWindowBackground(this);
    resize(640, 520);

    for (const CodePage &page : CodePages)
        m_codePage->addItem(QString::fromLatin1(page.name), page.number);
    m_pictures->setPlaceholderText(QStringLiteral("The folder that holds the old Pictures folder (optional)"));
    m_locale->setToolTip(QStringLiteral("How the old computer wrote amounts, for example en_US or tr_TR"));
    m_codePage->setToolTip(QStringLiteral("The code page of texts in Access 97 files"));
    m_progress->setRange(0, 1);
    m_progress->setValue(0);
    m_report->setReadOnly(true);
    m_report->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Old database :"), withButton(m_file, m_chooseFile));
    form->addRow(QStringLiteral("Pictures from :"), withButton(m_pictures, m_choosePictures));
    form->addRow(QStringLiteral("Amounts written as :"), m_locale);
    form->addRow(QStringLiteral("Access 97 code page :"), m_codePage);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_import);
    buttons->addWidget(m_close);

    auto *layout = new QVBoxLayout(this);
    auto *note = new QLabel(QStringLiteral("Brings the listings, customers, pictures and report entries of an old "
                                           "Kelvora database into this one. This database must be empty."));
    note->setWordWrap(true);
    layout->addWidget(note);
    layout->addLayout(form);
    layout->addWidget(m_progress);
    layout->addWidget(m_status);
    layout->addWidget(m_report, 1);
    layout->addLayout(buttons);

    m_import->setDefault(true);
    connect(m_chooseFile, &QPushButton::clicked, this, &ImportOldDatabase::chooseFile);
    connect(m_choosePictures, &QPushButton::clicked, this, &ImportOldDatabase::choosePicturesFolder);
    connect(m_import, &QPushButton::clicked, this, &ImportOldDatabase::startImport);
    connect(m_close, &QPushButton::clicked, this, &QDialog::close);
    connect(&m_runner, &ImportRunner::progressed, this, &ImportOldDatabase::showProgress);
    connect(&m_runner, &ImportRunner::finished, this, &ImportOldDatabase::showResult);
}

void ImportOldDatabase::chooseFile()
{
    const QString file =
        QFileDialog::getOpenFileName(this, QStringLiteral("Old Database"), m_file->text(),
                                     QStringLiteral("Access databases (*.mdb *.accdb);;All files (*)"));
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

void ImportOldDatabase::startImport()
{
    if (m_runner.isRunning())
        return;
    if (m_file->text().trimmed().isEmpty()) {
        shell::Messages::show(QStringLiteral("Please choose the old database to import!"), QStringLiteral("Warning!"),
                              shell::Buttons::Ok, this);
        return;
    }
    m_report->clear();
    m_status->setText(QStringLiteral("Importing..."));
    m_progress->setRange(0, 0);
    setRunning(true);
    m_runner.start({m_file->text().trimmed(), m_pictures->text().trimmed(), m_locale->text().trimmed(),
                    m_codePage->currentData().toInt()});
}

void ImportOldDatabase::showProgress(qint64 done, qint64 total)
{
    if (total <= 0)
        return;
    // A progress bar counts in int; large counts are shown in thousandths.
    m_progress->setRange(0, 1000);
    m_progress->setValue(int(qBound<qint64>(qint64(0), done * 1000 / total, qint64(1000))));
}

void ImportOldDatabase::showResult(const ImportRunner::Result &result)
{
    setRunning(false);
    m_progress->setRange(0, 1);
    m_progress->setValue(result.succeeded ? 1 : 0);
    m_report->setPlainText(result.text);
    if (result.succeeded) {
        m_status->setText(QStringLiteral("The old database has been imported."));
    } else {
        m_status->setText(QStringLiteral("The import failed."));
        shell::Messages::showError(result.text, this);
    }
}

void ImportOldDatabase::setRunning(bool running)
{
    for (QWidget *control : std::initializer_list<QWidget *>{m_file, m_pictures, m_locale, m_codePage, m_chooseFile,
                                                             m_choosePictures, m_import, m_close})
        control->setEnabled(!running);
}

void ImportOldDatabase::closeEvent(QCloseEvent *event)
{
    // The import runs to its end (or its time limit), so that its outcome is always told.
    if (m_runner.isRunning())
        event->ignore();
    else
        QDialog::closeEvent(event);
}

void ImportOldDatabase::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && m_runner.isRunning())
        return;
    QDialog::keyPressEvent(event);
}
