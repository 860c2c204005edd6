#include "sessionpages.h"

#include "accountspage.h"
#include "backuppage.h"
#include "entrypage.h"
#include "loginbar.h"
#include "statisticspage.h"
#include "userpage.h"
#include "viewpage.h"

#include "mainwindow.h"

#include "dataaccess/changewatch.h"
#include "dataaccess/dbengine.h"
#include "dataaccess/instances.h"

#include <QApplication>
#include <QTimer>

SessionPages::SessionPages(MainWindow *main, Prompter &prompter)
    : QObject(main), main(main), changeTimer(new QTimer(this)), loginBar(new LoginBar(main, prompter, this)),
      viewPage(new ViewPage(main, prompter, this)), entryPage(new EntryPage(main, prompter, *viewPage, this)),
      backupPage(new BackupPage(main, prompter, *viewPage, this)), statisticsPage(new StatisticsPage(main, prompter, this)),
      userPage(new UserPage(main, prompter, *loginBar, this)), accountsPage(new AccountsPage(main, prompter, this))
{
    // After a login the list shows the user's ledger and the entry page the user's lookup lists.
    connect(loginBar, &LoginBar::loggedIn, viewPage, [this] { viewPage->showView(detailMode); });
    connect(loginBar, &LoginBar::loggedIn, entryPage, &EntryPage::loadLookupLists);
    // An import's new types, names and persons are offered at once.
    connect(backupPage, &BackupPage::ledgerImported, entryPage, &EntryPage::refreshLookupLists);
    // Accounts made, changed or closed on the accounts page are offered at once.
    connect(accountsPage, &AccountsPage::accountsChanged, entryPage, &EntryPage::refreshAccounts);
    connect(accountsPage, &AccountsPage::accountsChanged, viewPage, &ViewPage::refreshAccounts);

    changeTimer->setSingleShot(true);
    changeTimer->setInterval(300);
    connect(changeTimer, &QTimer::timeout, this, &SessionPages::takeChanges);
    connect(main, &MainWindow::directoryOpened, this, &SessionPages::watchDirectory);
    connect(loginBar, &LoginBar::loggedIn, this, [this] {
        if (changes)
            changes->watch(userConnection.filePath());
    });
    connect(main, &MainWindow::sessionEnded, this, [this] {
        if (changes)
            changes->forget(userConnection.filePath());
    });
}

SessionPages::~SessionPages() = default;

void SessionPages::watchDirectory()
{
    changes = watchChanges([this](const QString &path) {
        changedPaths.insert(path);
        changeTimer->start();
    });
    if (changes)
        changes->watch(directoryConnection.filePath());
}

void SessionPages::takeChanges()
{
    if (engineWaiting() || QApplication::activeModalWidget() || QApplication::activePopupWidget()) {
        changeTimer->start();
        return;
    }
    const QSet<QString> paths = std::exchange(changedPaths, {});
    if (paths.contains(directoryConnection.filePath()))
        loginBar->refillUserList();
    if (main->loggedIn() && paths.contains(userConnection.filePath())) {
        entryPage->refreshLookupLists();
        viewPage->refreshView();
        accountsPage->refresh();
    }
}

void SessionPages::logInFromBar()
{
    loginBar->logIn();
}

void SessionPages::showView(const QString &mode, ViewGrouping grouping)
{
    viewPage->showView(mode, grouping);
}

QString SessionPages::viewMode() const
{
    return viewPage->viewMode();
}

PrintGrid *SessionPages::printout() const
{
    return viewPage->printout();
}

qint64 SessionPages::editingRecord() const
{
    return entryPage->editingRecord();
}

RestoreState SessionPages::restoreState() const
{
    return backupPage->restoreState();
}

void SessionPages::openRegistration()
{
    loginBar->openRegistration();
}

LayoutWindow *SessionPages::registrationWindow() const
{
    return loginBar->registrationWindow();
}
