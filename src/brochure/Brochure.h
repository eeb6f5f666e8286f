#pragma once

#include <QDialog>
#include <QList>
#include <QString>

class QLabel;
class QPushButton;

// The brochure of one or more listings, one page each: printed on the default printer, or
// saved as a PDF file.
class Brochure : public QDialog {
    Q_OBJECT
public:
    explicit Brochure(QList<qint64> estateIds, QWidget *owner = nullptr);

    // What the print queue lists the job as, and the PDF file is offered as.
    QString jobName() const;

    // Writes the brochure into `file`, whole or not at all, showing its progress over `parent`.
    // False when the user stopped it. Throws shell::FileError and store::StoreError.
    static bool write(const QList<qint64> &estateIds, const QString &file, QWidget *parent = nullptr);

    // Prints it on the default printer; a failure is shown. Whether it printed.
    bool print();
    // Asks for a file and saves it there; a failure is shown. False when cancelled or failed.
    bool saveAsPdf();

private:
    QList<qint64> m_estateIds;
};
