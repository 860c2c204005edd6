#pragma once
// The pages a session works on, each wired by its own controller: the login bar, the view, entry,
// backup, statistics and user pages. This holds them together and answers what tests and
// benchmarks ask of them.
#include "exchange/backup.h"
#include "reports/views.h"

#include <QObject>
#include <QSet>

#include <memory>

class AccountsPage;
class ChangeWatch;
class QTimer;
class BackupPage;
class EntryPage;
class LayoutWindow;
class LoginBar;
class MainWindow;
class PrintGrid;
class Prompter;
class StatisticsPage;
class UserPage;
class ViewPage;

class SessionPages : public QObject
{
    Q_OBJECT
public:
    SessionPages(MainWindow *main, Prompter &prompter);
    ~SessionPages() override;

    void logInFromBar();
    void showView(const QString &mode, ViewGrouping grouping = ViewGrouping::None);
    QString viewMode() const;
    PrintGrid *printout() const;
    qint64 editingRecord() const;
    RestoreState restoreState() const;
    void openRegistration();
    LayoutWindow *registrationWindow() const;

private:
    // Changes another computer made on the server: the login list, the lookup lists and the view
    // shown are read again, a moment later and never in the middle of a question or a statement.
    void watchDirectory();
    void takeChanges();

    MainWindow *main;
    std::unique_ptr<ChangeWatch> changes;
    QSet<QString> changedPaths;
    QTimer *changeTimer;
    LoginBar *loginBar;
    ViewPage *viewPage;
    EntryPage *entryPage;
    BackupPage *backupPage;
    StatisticsPage *statisticsPage;
    UserPage *userPage;
    AccountsPage *accountsPage;
};
