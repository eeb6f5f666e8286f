#pragma once

#include "legacy/ImportRunner.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

// Brings an agency's old Access database into Kelvora's (empty) database: the user picks
// the file, the folder that holds its Pictures folder, how the old machine wrote amounts and
// which code page its Access 97 texts are in; the import runs as a child process, with a
// progress bar, and the window shows the report at the end.
class ImportOldDatabase : public QDialog {
    Q_OBJECT
public:
    explicit ImportOldDatabase(QWidget *parent = nullptr);

    legacy::ImportRunner &runner() { return m_runner; }

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void chooseFile();
    void choosePicturesFolder();
    void startImport();
    void showProgress(qint64 done, qint64 total);
    void showResult(const legacy::ImportRunner::Result &result);
    void setRunning(bool running);

    QLineEdit *m_file;
    QLineEdit *m_pictures;
    QLineEdit *m_locale;
    QComboBox *m_codePage;
    QPushButton *m_chooseFile;
    QPushButton *m_choosePictures;
    QPushButton *m_import;
    QPushButton *m_close;
    QProgressBar *m_progress;
    QLabel *m_status;
    QPlainTextEdit *m_report;
    legacy::ImportRunner m_runner;
};
