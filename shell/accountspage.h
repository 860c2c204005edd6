#pragma once
// The accounts page: every account with its kind and its balance at the end of a chosen day, the
// household's net worth (assets less debts), and the chosen account's register with its running
// balance over a date range. Its buttons open the account, transfer and reconcile windows and
// the balance charts; a transfer or adjustment of the register is changed or deleted from there.
#include "accounts/accounts.h"

#include <QList>
#include <QObject>

class ComboBox;
class DateBox;
class GraphicButton;
class Label;
class LayoutWindow;
class ListView;
class MainWindow;
class Prompter;
class TransparentLabel;

struct AccountsUnits
{
    DateBox *day;
    Label *dayShown;
    GraphicButton *dayButton;
    TransparentLabel *showClosed, *netWorth;
    ListView *accounts;
    GraphicButton *add, *modify, *remove, *transfer, *reconcile, *balanceChart, *netWorthChart;
    TransparentLabel *registerTitle;
    DateBox *from, *to;
    Label *fromShown, *toShown;
    GraphicButton *fromButton, *toButton, *changeLine;
    ListView *lines;
    static AccountsUnits bind(LayoutWindow &page);
};

class AccountsPage : public QObject
{
    Q_OBJECT
public:
    AccountsPage(MainWindow *owner, Prompter &prompts, QObject *parent);

    // The accounts and their balances on the day of the page's day box, keeping the chosen one.
    void showAccounts();
    // The chosen account's register over the page's range.
    void showRegister();
    // Another computer (or another page) changed the ledger: everything shown is read again.
    void refresh();

    qint64 chosenAccount() const;
    void chooseAccount(qint64 id);
    void newAccount();
    void modifyAccount();
    void removeAccount();
    void newTransfer();
    void reconcile();
    // Opens the transfer or adjustment of the chosen register line.
    void changeRegisterLine();

signals:
    // An account was made, changed, closed or deleted here: the entry page's box and the view
    // page's filter list them again.
    void accountsChanged();

private:
    // The chosen account, or a message asking for one.
    const Account *accountToWorkOn();
    void clear();

    MainWindow *main;
    Prompter &prompter;
    AccountsUnits units;
    QList<Account> shown;      // the list's rows, in order
    qint64 registerOf = 0;     // whose register is shown
};
