#pragma once
// The reconcile window of the accounts page: the person types the balance the bank or payment app
// shows for a day; the window shows the ledger's balance and the difference, and on request books
// the difference as a balance adjustment ("对账调整"). A debt's balances are typed and shown as
// what is owed, as a credit card's bill shows them.
#include "accounts/accounts.h"

#include <functional>

class LayoutWindow;
class Prompter;
class QWidget;

// `booked` runs after an adjustment was booked, once the window has closed.
LayoutWindow *openReconcileWindow(QWidget *mainWindow, Prompter &prompter, const Account &account, const QDate &day,
                                  std::function<void()> booked);
