#pragma once
// The account window of the accounts page's "新建账户" and "修改账户": name, kind, whether it is a
// debt, opening balance and day, place in the list, closed, remark. A debt's opening balance is
// typed as what is owed and kept below zero.
#include "accounts/accounts.h"

#include <functional>

class LayoutWindow;
class Prompter;
class QWidget;

// Opens over the main window; `saved` runs with the account as written, after the window closed.
LayoutWindow *openAccountWindow(QWidget *mainWindow, Prompter &prompter, const Account &account,
                                std::function<void(const Account &)> saved);
