#include "viewpage.h"

#include "chartwindow.h"
#include "mainwindow.h"

#include "accounts/accounts.h"
#include "common/clock.h"
#include "common/datetext.h"
#include "common/prompter.h"
#include "dataaccess/instances.h"
#include "ledger/lookups.h"
#include "reports/printing/listprinting.h"
#include "ui/layoutwindow.h"
#include "ui/listview.h"
#include "ui/printgrid.h"
#include "ui/units.h"

#include <QAbstractItemView>

void ViewPage::startOnToday(const ViewUnits &view)
{
    const QDateTime now = Clock::now();
    view.start->setDateTime(now);
    view.end->setDateTime(now);
    view.startLabel->setText(dateText(now, 1));
    view.endLabel->setText(dateText(now, 1));
}

ViewPage::ViewPage(MainWindow *owner, Prompter &prompts, QObject *parent)
    : QObject(parent), main(owner), prompter(prompts), view(ViewUnits::bind(*owner->page(QStringLiteral("view")))),
      grid(new PrintGrid(this))
{
    connect(view.detail, &GraphicButton::clicked, this, [this] { showView(detailMode); });
    connect(view.summary, &GraphicButton::clicked, this, [this] { showView(summaryMode); });
    connect(view.list, &ListView::columnTitleClicked, this, [this](int column) {
        if (mode == summaryMode && column == 0)
            showView(summaryMode, ViewGrouping::ItemType);
        else if (mode == summaryMode && column == 1)
            showView(summaryMode, ViewGrouping::ItemName);
    });
    // The two bars at the foot of the list take turns: the totals, or the days and daily averages.
    connect(view.toAverages, &GraphicButton::clicked, this, [this] {
        view.averagesBar->show();
        view.totalsBar->hide();
    });
    connect(view.toTotals, &GraphicButton::clicked, this, [this] {
        view.totalsBar->show();
        view.averagesBar->hide();
    });
    connect(view.chart, &GraphicButton::clicked, this, [this] {
        if (this->main->passLoginGate())
            openChartWindow(this->main, this->prompter, ChartTab::Shares);
    });
    connect(main, &MainWindow::deleteRequested, this, &ViewPage::deleteSelected);
    connect(main, &MainWindow::printRequested, this, &ViewPage::printList);
    connect(main, &MainWindow::sessionEnded, this, [this] {
        mode.clear();
        filter = {};
        fillAccountFilter();
    });

    LayoutWindow &page = *owner->page(QStringLiteral("view"));
    accounts = {page.requiredUnit<QWidget>(QStringLiteral("账户筛选外形框")), page.requiredUnit<ComboBox>(QStringLiteral("账户筛选组合框")),
                page.requiredUnit<Label>(QStringLiteral("账户筛选标签")),
                page.requiredUnit<GraphicButton>(QStringLiteral("账户筛选下拉按钮"))};
    accounts.shown->setToolTip(QStringLiteral("按账户查看"));
    fillAccountFilter();
    connect(accounts.drop, &GraphicButton::clicked, accounts.list, &ComboBox::openDropDown);
    connect(accounts.shown, &Label::pressed, accounts.list, [this](Qt::MouseButton button, const QPoint &) {
        if (button == Qt::LeftButton)
            accounts.list->openDropDown();
    });
    connect(accounts.list, &QComboBox::activated, this, [this](int index) {
        chooseFilter(index);
        if (!mode.isEmpty())
            showView(mode, grouping);
    });
}

namespace {

// A filter as the data of its item in the list: the account's id, 0 for all, -1 for none.
qint64 filterData(const AccountFilter &filter)
{
    switch (filter.kind) {
    case AccountFilter::All: return 0;
    case AccountFilter::Of: return filter.account;
    case AccountFilter::Without: return -1;
    }
    return 0;
}

AccountFilter filterOf(qint64 data)
{
    if (data > 0)
        return {AccountFilter::Of, data};
    return {data < 0 ? AccountFilter::Without : AccountFilter::All};
}

} // namespace

bool ViewPage::fillAccountFilter()
{
    QList<Account> listed;
    if (main->session.loggedIn)
        listed = listAccounts(userRecordset, true); // a closed account keeps its records to look at
    ComboBox *list = accounts.list;
    list->clear();
    list->addItem(QStringLiteral("全部账户"), 0);
    for (const Account &a : listed)
        list->addItem(a.closed ? a.name + QStringLiteral("（已关闭）") : a.name, a.id);
    list->addItem(QStringLiteral("（无账户）"), -1);
    // The list opens as wide as its longest name, though the box is narrow.
    int widest = 0;
    for (int i = 0; i < list->count(); ++i)
        widest = std::max(widest, list->fontMetrics().horizontalAdvance(list->itemText(i)));
    list->view()->setMinimumWidth(widest + 32);
    // Hidden, the filter takes every record.
    accounts.frame->setVisible(!listed.isEmpty());
    const AccountFilter before = filter;
    const int index = listed.isEmpty() ? 0 : list->findData(filterData(filter));
    chooseFilter(std::max(index, 0));
    return filter != before;
}

void ViewPage::chooseFilter(int index)
{
    accounts.list->setCurrentIndex(index);
    filter = filterOf(accounts.list->itemData(index).toLongLong());
    // A name longer than the narrow box ends in "…" and shows whole as a tip.
    const QString name = accounts.list->itemText(index);
    const QString fits = accounts.shown->fontMetrics().elidedText(name, Qt::ElideRight, accounts.shown->contentsRect().width());
    accounts.shown->setText(fits);
    accounts.shown->setToolTip(fits == name ? QStringLiteral("按账户查看") : name);
}

void ViewPage::refreshAccounts()
{
    // The view is read again only when its account went away: the list is long, the accounts few.
    if (fillAccountFilter() && !mode.isEmpty())
        refreshView();
}

void ViewPage::showView(const QString &wanted, ViewGrouping wantedGrouping)
{
    const QDate start = view.start->dateTime().date(), end = view.end->dateTime().date();
    if (!viewAllowed(main->session.loggedIn, start, end, prompter))
        return;
    // The accounts as they are now: an import or another computer may have added some.
    fillAccountFilter();
    // The rows shown so far leave the list before the new ones are read into their memory, so a
    // long ledger is held once and the next view needs no fresh memory.
    TextTable rows = view.list->takeRows();
    Totals totals;
    if (!queryViewTable(userRecordset, main->session.loggedIn, wanted, wantedGrouping, start, end, prompter, &rows, &totals,
                        filter)) {
        // The list shows what the table holds: the rows it had when the view was refused, none
        // when the database could not give them.
        view.list->setRows(std::move(rows));
        if (totals.unread)
            showTotals(totals);
        return;
    }
    mode = wanted;
    grouping = wantedGrouping;
    view.list->setRows(std::move(rows));
    view.list->setColumnWidth(6, remarkColumnWidth(view.list->rowCount(), view.list->columnWidth(6), 18));
    showTotals(totals);
}

void ViewPage::refreshView()
{
    // A range the person is still changing (its end before its start) waits for their own click.
    if (mode.isEmpty() || !main->session.loggedIn || view.end->dateTime().date() < view.start->dateTime().date())
        return;
    ListView *list = view.list;
    const int row = list->selectedRow();
    const qint64 chosen = row >= 0 ? list->itemValue(row) : -1;
    showView(mode, grouping);
    for (int r = 0; chosen >= 0 && r < list->rowCount(); ++r) {
        if (list->itemValue(r) == chosen) {
            list->selectRow(r);
            break;
        }
    }
}

void ViewPage::recomputeTotals()
{
    ListView *list = view.list;
    QList<ViewRow> rows;
    rows.reserve(list->rowCount());
    for (int r = 0; r < list->rowCount(); ++r)
        rows.append({list->itemValue(r), {QString(), QString(), list->cellText(r, 2), list->cellText(r, 3)}});
    showTotals(computeTotals(rows, view.start->dateTime().date(), view.end->dateTime().date()));
}

void ViewPage::showTotals(const Totals &t)
{
    view.expense->setText(t.expense);
    view.income->setText(t.income);
    view.balance->setText(t.balance);
    view.days->setText(t.days);
    view.dailyExpense->setText(t.dailyExpense);
    view.dailyIncome->setText(t.dailyIncome);
    if (t.balanceColour != 0) {
        QPalette palette = view.balance->palette();
        palette.setColor(QPalette::WindowText, t.balanceColour < 0 ? QColor(255, 0, 0) : QColor(0, 128, 0));
        view.balance->setPalette(palette);
    }
}

void ViewPage::deleteSelected()
{
    if (!main->page(QStringLiteral("view"))->isVisible()) {
        main->showPage(QStringLiteral("查看"));
        return;
    }
    if (mode != detailMode) {
        prompter.showMessage(QStringLiteral("合计状态不能删除提醒，请点击 详细查看 后再删除！"));
        return;
    }
    ListView *list = view.list;
    const int row = list->selectedRow();
    if (row < 0) {
        prompter.showMessage(QStringLiteral("请选择要删除的记录！"));
        return;
    }
    deleteRecord(userConnection, list->itemValue(row), prompter, [this, list, row] {
        list->removeRow(row);
        list->setColumnWidth(6, remarkColumnWidth(list->rowCount(), list->columnWidth(6), 18));
        recomputeTotals();
    });
}

void ViewPage::printList()
{
    ListView *list = view.list;
    QList<QStringList> rows;
    for (int r = 0; r < list->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < 7; ++c)
            cells.append(list->cellText(r, c));
        rows.append(cells);
    }
    // A list narrowed to an account names it on the paper.
    QString account;
    if (filter.kind != AccountFilter::All)
        account = filter.kind == AccountFilter::Without ? QStringLiteral("（无）") : accounts.list->currentText();
    buildListPrintout(*grid, rows, view.start->dateTime().date(), view.end->dateTime().date(), view.measure, account);
    grid->showPreview(main);
}
