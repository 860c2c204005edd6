#pragma once
// The transfer window of the accounts page: a new transfer from the chosen account, or a
// transfer or balance adjustment of a register changed or deleted. A transfer moves money from
// one account into another and is neither income nor expense.
#include "accounts/accounts.h"

#include <functional>

class LayoutWindow;
class Prompter;
class QWidget;

// Opens over the main window with the transfer's values (id 0: a new one); `changed` runs after a
// save or a deletion, once the window has closed.
LayoutWindow *openTransferWindow(QWidget *mainWindow, Prompter &prompter, const Transfer &transfer,
                                 std::function<void()> changed);
