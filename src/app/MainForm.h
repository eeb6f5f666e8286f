#pragma once

#include "store/OpeningChecks.h"

#include <QDate>
#include <QMainWindow>

class QAction;
class QMenu;
namespace shell {
class ToolBar;
}
namespace backup {
class DailyBackup;
}

// The main window: the menu and toolbar that open every other window, the opening
// checks, exit and About.
class MainForm : public QMainWindow {
    Q_OBJECT
public:
    explicit MainForm(QWidget *parent = nullptr);

    // What a toolbar click does with the clicked button's caption.

    void newRecord();
    void forRent();
    void forSale();
    void editRecord();
    void uploadPicture();
    void removePicture();
    void soldOrRentedRecord();
    void searchRecords();
    void monthlyReports();
    void importOldDatabase();
    void backUpNow();
    void restoreBackup();
    void exportList();
    void agencyDetails();
    void showProspects();
    void confirmExit();
    void about();

    // Makes the day's automatic backup in the background once the window is shown, its
    // progress in the status bar.
    void backUpDailyOnceShown(const QDate &today);
    backup::DailyBackup *dailyBackup() const { return m_dailyBackup; }

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void buildMenu();
    void buildToolBar();
    void showServerDatabase();
    QAction *addItem(QMenu *menu, const QString &name, const QString &caption, void (MainForm::*action)());
    void openChecked(store::OpeningCheck check, const QString &window, const QString &emptyMessage,
                     const QString &title);

    void addBackupStatus();
    void startDailyBackupWhenDue();

    shell::ToolBar *m_toolBar = nullptr;
    backup::DailyBackup *m_dailyBackup = nullptr;
    QDate m_dailyBackupDay; // due once the window is shown
};
