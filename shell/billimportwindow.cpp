#include "billimportwindow.h"

#include "shelldressing.h"

#include "common/prompter.h"
#include "dataaccess/instances.h"
#include "exchange/paybills.h"
#include "ledger/entry.h"
#include "ledger/lookups.h"
#include "ui/layoutwindow.h"
#include "ui/listview.h"
#include "ui/units.h"

#include <QShortcut>

namespace {

struct BillWindowUnits
{
    TransparentLabel *summary;
    ListView *rows;
    EditBox *type, *name;
    // The entry page's lookup lists of types and of the names of the type in the box, dropped
    // down from the buttons beside the boxes.
    ComboBox *types, *names;
    GraphicButton *typeDrop, *nameDrop;
    GraphicButton *changeRow, *changeCounterparty, *toggle, *save, *cancel, *close;
    // The account of the selected row's payment method, chosen from the list dropped down.
    Label *account;
    ComboBox *accounts;
    GraphicButton *accountDrop;
    TransparentLabel *method;
    static BillWindowUnits bind(LayoutWindow &w)
    {
        const auto button = [&w](const QString &name) { return w.requiredUnit<GraphicButton>(name); };
        return {w.requiredUnit<TransparentLabel>(QStringLiteral("账单说明标签")),
                w.requiredUnit<ListView>(QStringLiteral("账单列表框")),
                w.requiredUnit<EditBox>(QStringLiteral("类型框")),
                w.requiredUnit<EditBox>(QStringLiteral("名称框")),
                w.requiredUnit<ComboBox>(QStringLiteral("类型组合框")),
                w.requiredUnit<ComboBox>(QStringLiteral("名称组合框")),
                button(QStringLiteral("类型下拉按钮")),
                button(QStringLiteral("名称下拉按钮")),
                button(QStringLiteral("改本行按钮")),
                button(QStringLiteral("改对方按钮")),
                button(QStringLiteral("导入切换按钮")),
                button(QStringLiteral("保存按钮")),
                button(QStringLiteral("取消按钮")),
                button(QStringLiteral("关闭按钮")),
                w.requiredUnit<Label>(QStringLiteral("账户名标签")),
                w.requiredUnit<ComboBox>(QStringLiteral("账户组合框")),
                button(QStringLiteral("账户下拉按钮")),
                w.requiredUnit<TransparentLabel>(QStringLiteral("支付方式标签"))};
    }
};

// What the window holds while it is open.
struct BillState
{
    QString path;
    PayBill bill;
    QList<BillRecord> records;
    CounterpartyChoices choices;
    BillAccounts accounts;
};

const QString noAccount = QStringLiteral("（无）");

QString accountText(const BillState &state, const QString &method)
{
    const QString name = state.accounts.accountOf(method);
    return name.isEmpty() ? noAccount : name;
}

// Whether the row goes into the ledger as a saved bill would put it there.
bool comesIn(const BillState &state, const BillRecord &r)
{
    return r.import && (!r.transfer || state.accounts.bookable(r));
}

QString money(double value)
{
    return value > 0 ? QString::number(value, 'f', 2) : QString();
}

QStringList cells(const BillState &state, qsizetype i)
{
    const BillRecord &r = state.records[i];
    const QString &noMoney = state.bill.rows[i].noMoney;
    QString mark = comesIn(state, r) ? QStringLiteral("导入") : QStringLiteral("不导入");
    if (r.held)
        mark += QStringLiteral("（账本中已有）");
    else if (r.transfer && r.import && !state.accounts.bookable(r))
        mark += state.accounts.accountOf(r.from).isEmpty() || state.accounts.accountOf(r.to).isEmpty()
            ? QStringLiteral("（转账缺少账户）")
            : QStringLiteral("（转出转入是同一账户）");
    else if (r.transfer)
        mark += QStringLiteral("（本人账户间转账）");
    else if (!r.unknownSide.isEmpty())
        mark += QStringLiteral("（本人转账，") + r.unknownSide + QStringLiteral("）");
    else if (!noMoney.isEmpty())
        mark += QStringLiteral("（") + noMoney + QStringLiteral("）");
    else if (state.bill.rows[i].refund)
        mark += QStringLiteral("（退款）");
    const QString account = r.method.isEmpty() ? QString() : accountText(state, r.method);
    if (r.transfer)
        return {r.day.toString(QStringLiteral("yyyy-MM-dd")), r.counterparty, money(r.expense + r.income), QString(),
                QStringLiteral("转账"), accountText(state, r.from) + QStringLiteral(" → ") + accountText(state, r.to), account,
                mark};
    return {r.day.toString(QStringLiteral("yyyy-MM-dd")), r.counterparty, money(r.expense), money(r.income), r.type,
            r.name, account, mark};
}

void showRows(const BillWindowUnits &units, const BillState &state)
{
    QList<ListRow> rows;
    rows.reserve(state.records.size());
    qsizetype records = 0, transfers = 0;
    for (qsizetype i = 0; i < state.records.size(); ++i) {
        rows.append({cells(state, i), int(i)});
        if (comesIn(state, state.records[i]))
            ++(state.records[i].transfer ? transfers : records);
    }
    units.rows->setRows(std::move(rows));
    units.summary->setText(QStringLiteral("共 %1 笔交易，其中 %2 笔记录、%3 笔本人账户间的转账将导入；不计收支、已关闭的交易和账本中已有的交易默认不导入。")
                               .arg(state.records.size())
                               .arg(records)
                               .arg(transfers));
}

// The accounts a method may go to: none, the ledger's open ones, the new ones the bill proposes,
// and the one a method goes to now, also when it is closed.
void loadAccounts(const BillWindowUnits &units, const BillState &state, const QString &current)
{
    units.accounts->clear();
    units.accounts->addItem(noAccount, QString());
    for (const Account &a : state.accounts.accounts)
        if (!a.closed || a.name == current)
            units.accounts->addItem(a.id == 0 ? a.name + QStringLiteral("（新建）") : a.name, a.name);
    units.accounts->setCurrentIndex(std::max(0, units.accounts->findData(current)));
}

// The account box and its note follow the selected row's payment method.
void showAccount(const BillWindowUnits &units, const BillState &state)
{
    const int row = units.rows->selectedRow();
    const QString method = row < 0 ? QString() : state.records[row].method;
    units.account->setText(method.isEmpty() ? QString() : accountText(state, method));
    units.method->setText(method.isEmpty() ? QString()
                                           : QStringLiteral("支付方式“%1”的每一笔交易都记入这个账户").arg(method));
}

// The lists as the entry page loads them: every type, and the names of the type in the box.
void loadTypes(const BillWindowUnits &units)
{
    QStringList types;
    QString first;
    loadItemTypes(userRecordset, types, first);
    units.types->clear();
    units.types->addItems(types);
}

void loadNames(const BillWindowUnits &units)
{
    QStringList names;
    QString first;
    loadItemNames(userRecordset, units.type->text().trimmed(), names, first);
    units.names->clear();
    units.names->addItems(names);
}

// A type or name the person gave a row joins the list it is offered from, as the entry page's do.
void offer(ComboBox *list, const QString &text)
{
    if (list->findText(text, Qt::MatchFixedString | Qt::MatchCaseSensitive) < 0)
        list->addItem(text);
}

const QString nothingImported = QStringLiteral("已取消导入，没有导入任何记录！");

void refreshRow(const BillWindowUnits &units, const BillState &state, int row)
{
    const QStringList texts = cells(state, row);
    for (int c = 0; c < texts.size(); ++c)
        units.rows->setCellText(row, c, texts[c]);
}

} // namespace

LayoutWindow *createBillImportWindow(QWidget *mainWindow, Prompter &prompter, const QString &billPath,
                                     const QString &person, std::function<void()> imported)
{
    auto state = std::make_shared<BillState>();
    state->path = billPath;
    QString error;
    if (!readPayBill(billPath, &state->bill, &error)) {
        prompter.showMessage(error);
        return nullptr;
    }
    const QString defaultType = state->bill.kind == BillKind::WeChat ? QStringLiteral("微信支付") : QStringLiteral("支付宝");
    state->records = proposedRecords(state->bill, defaultType, person, rememberedChoices(userRecordset), &userRecordset);
    markHeldRecords(userRecordset, &state->records);
    state->accounts = proposedAccounts(state->records, userRecordset);

    auto *window = new LayoutWindow(QStringLiteral("paybill"), mainWindow);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(QStringLiteral("导入账单"));
    const BillWindowUnits units = BillWindowUnits::bind(*window);
    showRows(units, *state);
    loadTypes(units);
    loadNames(units);

    QObject::connect(units.rows, &ListView::clicked, window, [units, state] {
        const int row = units.rows->selectedRow();
        if (row < 0)
            return;
        units.type->setText(state->records[row].type);
        units.name->setText(state->records[row].name);
        loadNames(units);
        showAccount(units, *state);
    });
    QObject::connect(units.accountDrop, &GraphicButton::clicked, window, [units, state, &prompter] {
        const int row = units.rows->selectedRow();
        if (row < 0) {
            prompter.showMessage(QStringLiteral("请先选择一行！"));
            return;
        }
        const QString method = state->records[row].method;
        if (method.isEmpty()) {
            prompter.showMessage(QStringLiteral("账单没有写这笔交易的支付方式，不能选择账户！"));
            return;
        }
        loadAccounts(units, *state, state->accounts.accountOf(method));
        units.accounts->openDropDown();
    });
    // The account chosen goes to every row of the same payment method, and is remembered when saved.
    QObject::connect(units.accounts, &QComboBox::activated, window, [units, state](int index) {
        const int row = units.rows->selectedRow();
        if (row < 0 || state->records[row].method.isEmpty())
            return;
        state->accounts.choose(state->records[row].method, units.accounts->itemData(index).toString());
        showRows(units, *state);
        units.rows->selectRow(row);
        showAccount(units, *state);
    });
    QObject::connect(units.typeDrop, &GraphicButton::clicked, units.types, &ComboBox::openDropDown);
    QObject::connect(units.nameDrop, &GraphicButton::clicked, window, [units] {
        loadNames(units);
        units.names->openDropDown();
    });
    QObject::connect(units.types, &QComboBox::textActivated, window, [units](const QString &type) {
        units.type->setText(type);
        loadNames(units);
        units.name->setText(units.names->count() > 0 ? units.names->itemText(0) : QString());
    });
    QObject::connect(units.names, &QComboBox::textActivated, units.name, &QLineEdit::setText);
    // Changes the selected row, or every row of its counterparty (remembered for the next bill).
    const auto change = [units, state, &prompter](bool wholeCounterparty) {
        const int row = units.rows->selectedRow();
        if (row < 0) {
            prompter.showMessage(QStringLiteral("请先选择一行！"));
            return;
        }
        const QString type = units.type->text().trimmed().left(typeLongest);
        const QString name = units.name->text().trimmed().left(nameLongest);
        if (type.isEmpty() || name.isEmpty()) {
            prompter.showMessage(QStringLiteral("项目类型和项目名称不能为空！"));
            return;
        }
        if (state->records[row].transfer) {
            prompter.showMessage(QStringLiteral("这一行是本人账户间的转账，没有项目类型和名称！"));
            return;
        }
        const QString counterparty = state->records[row].counterparty;
        for (qsizetype i = 0; i < state->records.size(); ++i) {
            if (i != row && (state->records[i].transfer || !wholeCounterparty || state->records[i].counterparty != counterparty))
                continue;
            state->records[i].type = type;
            state->records[i].name = name;
            refreshRow(units, *state, int(i));
        }
        if (wholeCounterparty && !counterparty.isEmpty())
            state->choices.insert(counterparty, {type, name});
        offer(units.types, type);
        offer(units.names, name);
    };
    QObject::connect(units.changeRow, &GraphicButton::clicked, window, [change] { change(false); });
    QObject::connect(units.changeCounterparty, &GraphicButton::clicked, window, [change] { change(true); });
    QObject::connect(units.toggle, &GraphicButton::clicked, window, [units, state, &prompter] {
        const int row = units.rows->selectedRow();
        if (row < 0) {
            prompter.showMessage(QStringLiteral("请先选择一行！"));
            return;
        }
        if (state->records[row].held) {
            prompter.showMessage(QStringLiteral("账本中已有这笔交易，不再导入！"));
            return;
        }
        state->records[row].import = !state->records[row].import;
        showRows(units, *state);
        units.rows->selectRow(row);
    });
    QObject::connect(units.save, &GraphicButton::clicked, window, [window, state, &prompter, imported] {
        if (saveBillRecords(userConnection, userRecordset, state->path, state->records, state->choices, state->accounts, prompter)) {
            window->close();
            if (imported)
                imported();
        }
    });
    // Leaving the window without saving is a cancelled import.
    for (GraphicButton *b : {units.cancel, units.close})
        QObject::connect(b, &GraphicButton::clicked, window, [window, &prompter] {
            window->close();
            prompter.showMessage(nothingImported);
        });
    QObject::connect(new QShortcut(Qt::Key_Escape, window), &QShortcut::activated, units.close, &GraphicButton::click);
    window->moveOnBarePress();
    dressDialogWindow(window);
    if (mainWindow)
        window->move(mainWindow->geometry().center() - window->rect().center());
    return window;
}

LayoutWindow *openBillImport(QWidget *mainWindow, Prompter &prompter, const QString &person,
                             std::function<void()> imported)
{
    const QString path = prompter.pickOpenFile(QStringLiteral("所有账单(*.csv *.xlsx *.xls)|*.csv;*.xlsx;*.xls|支付宝或微信支付账单 CSV(*.csv)|*.csv|"
                                                              "微信支付账单 Excel(*.xlsx)|*.xlsx|Excel 97-2003 工作簿(*.xls)|*.xls"),
                                               QStringLiteral("*.csv"));
    if (path.isEmpty()) {
        prompter.showMessage(nothingImported);
        return nullptr;
    }
    LayoutWindow *window = createBillImportWindow(mainWindow, prompter, path, person, std::move(imported));
    if (window)
        window->show();
    return window;
}
