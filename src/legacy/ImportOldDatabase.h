#pragma once

#include "legacy/ImportRunner.h"

#include <QDialog>

class QComboBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

// Brings an agency's old Access database into Kelvora's (empty) database: the user picks
// the file, the folder that holds its Pictures folder, how the old machine wrote amounts (or
// leaves that to the file's own texts) and which code page its Access 97 texts are in. Check
// reads the file in a child process and shows, before anything is written, what will come in:
// rows per table, the first estates with their prices as Kelvora will show them, the report's
// dates, every estate type with a choice of what it becomes, and every row that cannot come in.
// Import then brings it in; when rows cannot come in as they are, only Import the Rest does,
// leaving them out.
class ImportOldDatabase : public QDialog {
    Q_OBJECT
public:
    explicit ImportOldDatabase(QWidget *parent = nullptr);

    legacy::ImportRunner &runner() { return m_runner; }

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    enum class Step { Check, Import };

    void chooseFile();
    void choosePicturesFolder();
    void startCheck();
    void startImport(bool skipBadRows);
    void start(Step step, const legacy::ImportRunner::Request &request);
    void showProgress(qint64 done, qint64 total);
    void showResult(const legacy::ImportRunner::Result &result);
    void showChecked(const legacy::ImportRunner::Result &result);
    void showTypes(const QList<legacy::ImportReport::Type> &types);
    QString typeMap() const;
    void forgetCheck();
    void setRunning(bool running);
    legacy::ImportRunner::Request request() const;

    QLineEdit *m_file;
    QLineEdit *m_pictures;
    QLineEdit *m_locale;
    QComboBox *m_codePage;
    QPushButton *m_chooseFile;
    QPushButton *m_choosePictures;
    QPushButton *m_check;
    QPushButton *m_import;
    QPushButton *m_importRest;
    QPushButton *m_close;
    QProgressBar *m_progress;
    QLabel *m_status;
    QPlainTextEdit *m_report;
    QGroupBox *m_typesBox;
    QGridLayout *m_typesGrid;
    QList<std::pair<QString, QComboBox *>> m_typeChoices;
    legacy::ImportRunner m_runner;
    Step m_step = Step::Check;
    bool m_checked = false;
};
