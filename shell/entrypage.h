#pragma once
// The entry page: new entries gathered in a pending list and saved together, or one record of the
// view page modified; the lookup lists of types, names and persons kept with the form.
#include "pageunits.h"

#include "ledger/entry.h"
#include "ledger/lookups.h"

#include <QObject>

class MainWindow;
class Prompter;
class ViewPage;

class EntryPage : public QObject
{
    Q_OBJECT
public:
    EntryPage(MainWindow *owner, Prompter &prompts, ViewPage &shownView, QObject *parent);
    // Draws the one-time hint at the choice of expense or income, shown until the person
    // dismissed it once.
    static void placeHint(const EntryUnits &entry);

    // A new entry: editing id 0, the form cleared.
    void prepareEntry();
    bool checkAndKeepLookups(const EntryForm &form, bool adding, CheckedEntry *checked);
    void addPendingEntry();
    void removePendingEntry();
    void saveEntries();
    // The record chosen on the view page into the form, shown as "修改".
    void modifySelected();
    qint64 editingRecord() const { return editingId; }
    // The logged-in user's lookup lists: types, the names of the type shown, persons.
    void loadLookupLists();
    // The same lists read again (after an import), the form keeping what it shows.
    void refreshLookupLists();

public slots:
    // The account box's list read again (the accounts changed), the choice kept while its account
    // is still open.
    void refreshAccounts();

public:

private:
    EntryForm entryForm() const;
    void setAmountKind(bool income);
    void resetEntryForm();
    void showRecord(const RecordForm &record);
    LookupLists lookupLists() const;
    void applyLookupLists(const LookupLists &lists);
    qint64 chosenAccount() const;
    // Lists the open accounts after "（无）" and chooses `account`; a closed one is listed too
    // when it is the account of the record being modified.
    void fillAccounts(qint64 account);
    void chooseAccount(qint64 account);
    void showChosenAccount();

    MainWindow *main;
    Prompter &prompter;
    ViewPage &viewPage;
    EntryUnits entry;
    // The account box, shown only while the ledger has accounts: a ledger without them keeps the
    // page as it always was.
    struct AccountBox
    {
        QWidget *caption, *frame;
        ComboBox *list;
        Label *shown;
        GraphicButton *drop;
    } account;
    qint64 editingId = 0;
    RecordForm editingLoaded; // the record being modified as it was read
};
