#include "accountspage.h"

#include "accountwindow.h"
#include "balancechartwindow.h"
#include "choiceboxes.h"
#include "mainwindow.h"
#include "reconcilewindow.h"
#include "transferwindow.h"

#include "appearance/liststyle.h"
#include "common/clock.h"
#include "common/datetext.h"
#include "common/prompter.h"
#include "dataaccess/dbconnection.h"
#include "dataaccess/instances.h"
#include "ui/layoutwindow.h"
#include "ui/listview.h"
#include "ui/units.h"

#include <QItemSelectionModel>

AccountsUnits AccountsUnits::bind(LayoutWindow &page)
{
    return {page.requiredUnit<DateBox>(QStringLiteral("余额日期框")),
            page.requiredUnit<Label>(QStringLiteral("余额日期标签")),
            page.requiredUnit<GraphicButton>(QStringLiteral("余额日期按钮")),
            page.requiredUnit<TransparentLabel>(QStringLiteral("显示关闭标签")),
            page.requiredUnit<TransparentLabel>(QStringLiteral("净资产标签")),
            page.requiredUnit<ListView>(QStringLiteral("账户列表框")),
            page.requiredUnit<GraphicButton>(QStringLiteral("新建账户按钮")),
            page.requiredUnit<GraphicButton>(QStringLiteral("修改账户按钮")),
            page.requiredUnit<GraphicButton>(QStringLiteral("删除账户按钮")),
            page.requiredUnit<GraphicButton>(QStringLiteral("转账按钮")),
            page.requiredUnit<GraphicButton>(QStringLiteral("对账按钮")),
            page.requiredUnit<GraphicButton>(QStringLiteral("余额走势按钮")),
            page.requiredUnit<GraphicButton>(QStringLiteral("净资产走势按钮")),
            page.requiredUnit<TransparentLabel>(QStringLiteral("明细标题标签")),
            page.requiredUnit<DateBox>(QStringLiteral("明细开始框")),
            page.requiredUnit<DateBox>(QStringLiteral("明细结束框")),
            page.requiredUnit<Label>(QStringLiteral("明细开始标签")),
            page.requiredUnit<Label>(QStringLiteral("明细结束标签")),
            page.requiredUnit<GraphicButton>(QStringLiteral("明细开始按钮")),
            page.requiredUnit<GraphicButton>(QStringLiteral("明细结束按钮")),
            page.requiredUnit<GraphicButton>(QStringLiteral("修改本行按钮")),
            page.requiredUnit<ListView>(QStringLiteral("明细列表框"))};
}

namespace {

// The register starts with the month before last, so a new page shows a few weeks of lines.
void startRangesOnToday(const AccountsUnits &units)
{
    const QDate today = Clock::today();
    chooseDay(units.day, today);
    chooseDay(units.from, QDate(today.year(), today.month(), 1).addMonths(-2));
    chooseDay(units.to, today);
}

} // namespace

AccountsPage::AccountsPage(MainWindow *owner, Prompter &prompts, QObject *parent)
    : QObject(parent), main(owner), prompter(prompts), units(AccountsUnits::bind(*owner->page(QStringLiteral("accounts"))))
{
    wireDateChoice(units.day, units.dayShown, units.dayButton);
    wireDateChoice(units.from, units.fromShown, units.fromButton);
    wireDateChoice(units.to, units.toShown, units.toButton);
    startRangesOnToday(units);
    wireTick(units.showClosed, [this](bool) { showAccounts(); });
    for (ListView *list : {units.accounts, units.lines}) {
        list->setRowColours(QColor(255, 255, 255), QColor(230, 230, 230));
        drawListHeader(list, QColor(0, 0, 0), QColor(230, 230, 230));
    }

    connect(main, &MainWindow::accountsRequested, this, &AccountsPage::showAccounts);
    connect(main, &MainWindow::sessionEnded, this, &AccountsPage::clear);
    connect(units.day, &QDateTimeEdit::dateTimeChanged, this, &AccountsPage::showAccounts);
    for (DateBox *end : {units.from, units.to})
        connect(end, &QDateTimeEdit::dateTimeChanged, this, &AccountsPage::showRegister);
    connect(units.accounts->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (chosenAccount() != registerOf)
            showRegister();
    });
    connect(units.accounts, &ListView::rowDoubleClicked, this, &AccountsPage::modifyAccount);
    connect(units.lines, &ListView::rowDoubleClicked, this, &AccountsPage::changeRegisterLine);
    connect(units.add, &GraphicButton::clicked, this, &AccountsPage::newAccount);
    connect(units.modify, &GraphicButton::clicked, this, &AccountsPage::modifyAccount);
    connect(units.remove, &GraphicButton::clicked, this, &AccountsPage::removeAccount);
    connect(units.transfer, &GraphicButton::clicked, this, &AccountsPage::newTransfer);
    connect(units.reconcile, &GraphicButton::clicked, this, &AccountsPage::reconcile);
    connect(units.changeLine, &GraphicButton::clicked, this, &AccountsPage::changeRegisterLine);
    connect(units.balanceChart, &GraphicButton::clicked, this, [this] {
        if (const Account *account = accountToWorkOn())
            openBalanceChart(main, prompter, *account);
    });
    connect(units.netWorthChart, &GraphicButton::clicked, this, [this] { openBalanceChart(main, prompter, Account{}); });
}

qint64 AccountsPage::chosenAccount() const
{
    const int row = units.accounts->selectedRow();
    return row >= 0 && row < shown.size() ? shown[units.accounts->itemValue(row)].id : 0;
}

void AccountsPage::chooseAccount(qint64 id)
{
    for (int row = 0; row < units.accounts->rowCount(); ++row)
        if (shown[units.accounts->itemValue(row)].id == id)
            return units.accounts->selectRow(row);
}

const Account *AccountsPage::accountToWorkOn()
{
    const int row = units.accounts->selectedRow();
    if (row < 0 || row >= shown.size()) {
        prompter.showMessage(QStringLiteral("请先在列表中选择一个账户！"));
        return nullptr;
    }
    return &shown[units.accounts->itemValue(row)];
}

void AccountsPage::showAccounts()
{
    if (!main->loggedIn())
        return;
    const qint64 keep = chosenAccount() != 0 ? chosenAccount() : registerOf;
    const QDate day = chosenDay(units.day);
    QHash<qint64, qint64> balances;
    QList<Account> all;
    {
        // The balances and the accounts they belong to are read at one moment.
        const DbSnapshot snapshot(userRecordset.GetObject());
        if (!accountBalances(userRecordset, day, &balances)) {
            prompter.showMessage(withCutOffReason(userConnection.ConnectionCutOff(), QStringLiteral("读取账户余额失败！"), true));
            return;
        }
        all = listAccounts(userRecordset, true);
    }
    const bool withClosed = isTicked(units.showClosed);
    // The net worth counts every account, a closed one too: money left in it is still the household's.
    qint64 assets = 0, debts = 0;
    shown.clear();
    QList<ListRow> rows;
    for (const Account &a : std::as_const(all)) {
        const qint64 balance = balances.value(a.id);
        (a.debt ? debts : assets) += a.debt ? -balance : balance;
        if (a.closed && !withClosed)
            continue;
        rows.append({{a.closed ? a.name + QStringLiteral("（已关闭）") : a.name, a.kind,
                      a.debt ? QStringLiteral("负债") : QStringLiteral("资产"), centsAmount(balance), centsAmount(a.openingCents),
                      a.openingDay.isValid() ? dateText(a.openingDay, 1) : QString(), a.remark},
                     int(shown.size())});
        shown.append(a);
    }
    units.accounts->setRows(std::move(rows));
    units.netWorth->setText(QStringLiteral("资产 %1 − 负债 %2 = 净资产 %3 元").arg(centsAmount(assets), centsAmount(debts), centsAmount(assets - debts)));
    if (shown.isEmpty())
        units.netWorth->setText(QStringLiteral("还没有账户，请点击“新建账户”。"));
    {
        const QSignalBlocker quiet(units.accounts->selectionModel());
        chooseAccount(keep);
    }
    showRegister();
}

void AccountsPage::showRegister()
{
    if (!main->loggedIn())
        return;
    const qint64 id = chosenAccount();
    registerOf = id;
    units.lines->clearRows();
    if (id == 0) {
        units.registerTitle->setText(QStringLiteral("账户明细"));
        return;
    }
    const Account &account = shown[units.accounts->itemValue(units.accounts->selectedRow())];
    units.registerTitle->setText(QStringLiteral("账户明细：") + account.name);
    const QDate from = chosenDay(units.from), to = chosenDay(units.to);
    if (to < from) {
        prompter.showMessage(QStringLiteral("结束日期不能小于开始日期！"));
        return;
    }
    // Filled straight from the stored texts, as the view page fills its list: no string per cell.
    TextTable rows = units.lines->takeRows();
    bool read = false;
    {
        const DbSnapshot snapshot(userRecordset.GetObject());
        read = fillRegister(userRecordset, id, from, to, &rows);
    }
    if (!read) {
        units.lines->setRows(TextTable(registerColumns));
        prompter.showMessage(withCutOffReason(userConnection.ConnectionCutOff(), QStringLiteral("读取账户明细失败！"), true));
        return;
    }
    units.lines->setRows(std::move(rows));
}

void AccountsPage::refresh()
{
    if (!main->loggedIn())
        return;
    const int line = units.lines->selectedRow();
    showAccounts();
    if (line >= 0 && line < units.lines->rowCount())
        units.lines->selectRow(line);
    if (auto *chart = main->findChild<BalanceChartWindow *>(QString(), Qt::FindDirectChildrenOnly))
        chart->redraw();
}

void AccountsPage::clear()
{
    shown.clear();
    registerOf = 0;
    units.accounts->clearRows();
    units.lines->clearRows();
    units.netWorth->clear();
    units.registerTitle->setText(QStringLiteral("账户明细"));
    const QSignalBlocker quietDay(units.day), quietFrom(units.from), quietTo(units.to);
    startRangesOnToday(units);
    setTicked(units.showClosed, false);
}

void AccountsPage::newAccount()
{
    Account account;
    account.openingDay = Clock::today();
    openAccountWindow(main, prompter, account, [this](const Account &saved) {
        showAccounts();
        chooseAccount(saved.id);
        emit accountsChanged();
    });
}

void AccountsPage::modifyAccount()
{
    if (const Account *account = accountToWorkOn())
        openAccountWindow(main, prompter, *account, [this](const Account &) {
            refresh();
            emit accountsChanged();
        });
}

void AccountsPage::removeAccount()
{
    if (const Account *account = accountToWorkOn())
        if (deleteAccount(userConnection, userRecordset, account->id, prompter)) {
            refresh();
            emit accountsChanged();
        }
}

void AccountsPage::newTransfer()
{
    Transfer transfer;
    transfer.day = Clock::today();
    transfer.from = chosenAccount();
    openTransferWindow(main, prompter, transfer, [this] { refresh(); });
}

void AccountsPage::reconcile()
{
    if (const Account *account = accountToWorkOn())
        openReconcileWindow(main, prompter, *account, chosenDay(units.day), [this] { refresh(); });
}

void AccountsPage::changeRegisterLine()
{
    const int row = units.lines->selectedRow();
    if (row < 0 || row >= units.lines->rowCount()) {
        prompter.showMessage(QStringLiteral("请先在账户明细中选择一笔转账！"));
        return;
    }
    const qint64 value = units.lines->itemValue(row);
    switch (registerRowKind(value)) {
    case RegisterLine::Record:
        prompter.showMessage(QStringLiteral("这是一笔收支记录，请在“查看”页面修改。"));
        return;
    case RegisterLine::Opening:
        prompter.showMessage(QStringLiteral("期初余额请点击“修改账户”修改。"));
        return;
    case RegisterLine::Transfer:
    case RegisterLine::Adjustment:
        break;
    }
    Transfer transfer;
    if (!loadTransfer(userRecordset, registerRowId(value), &transfer)) {
        prompter.showMessage(QStringLiteral("这笔转账已经在另一台电脑上删除了！"));
        refresh();
        return;
    }
    openTransferWindow(main, prompter, transfer, [this] { refresh(); });
}
