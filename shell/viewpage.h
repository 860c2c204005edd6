#pragma once
// The view page: the detail or summary view of a range with its totals, the two bars below the
// list, deleting the chosen record and printing the list.
#include "pageunits.h"

#include "reports/views.h"

#include <QObject>

class MainWindow;
class PrintGrid;
class Prompter;

class ViewPage : public QObject
{
    Q_OBJECT
public:
    ViewPage(MainWindow *owner, Prompter &prompts, QObject *parent);
    // The range starts and ends on today when the page is made.
    static void startOnToday(const ViewUnits &view);

    // The view of the range; a refused view leaves the list as it was.
    void showView(const QString &mode, ViewGrouping grouping = ViewGrouping::None);
    void recomputeTotals();
    // The view shown, read again (another computer changed the ledger); the chosen record stays
    // chosen. Nothing when no view was shown.
    void refreshView();
    QString viewMode() const { return mode; }
    ListView *list() const { return view.list; }
    void deleteSelected();
    // The list as the page shows it, in the print preview.
    void printList();
    PrintGrid *printout() const { return grid; }
    // Which records the views take by their account; all of them unless the person chose.
    AccountFilter accountFilter() const { return filter; }

public slots:
    // The account filter's list read again (the accounts changed). A filter whose account is gone
    // goes back to all accounts, and the view shown is read again.
    void refreshAccounts();

private:
    void showTotals(const Totals &totals);
    // Lists the accounts in the filter, keeping its choice while the account is there (and the
    // ledger has accounts); true when the choice had to go back to all accounts.
    bool fillAccountFilter();
    void chooseFilter(int index);

    MainWindow *main;
    Prompter &prompter;
    ViewUnits view;
    QString mode;
    ViewGrouping grouping = ViewGrouping::None;
    // The account filter, shown only while the ledger has accounts: a ledger without them keeps
    // the page as it always was.
    struct AccountFilterUnits
    {
        QWidget *frame;
        ComboBox *list;
        Label *shown;
        GraphicButton *drop;
    } accounts;
    AccountFilter filter;
    PrintGrid *grid;
};
