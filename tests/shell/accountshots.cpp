// Pictures of the accounts page, an account's register with its transfer window, the reconcile and
// account windows and the net worth chart, for the guides: the real windows on a sample household,
// grabbed as they are drawn.
//     xvfb-run -a -s "-screen 0 1280x800x24" build/tests/accountshots <folder>
#include "shellfixture.h"

#include "accounts/accounts.h"
#include "common/clock.h"
#include "dataaccess/instances.h"
#include "ledger/entry.h"
#include "shell/balancechartwindow.h"
#include "shell/mainwindow.h"
#include "shell/sessionpages.h"
#include "support/scriptedprompter.h"
#include "ui/listview.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSettings>

#include <cstdio>

namespace {

void settle()
{
    for (int i = 0; i < 20; ++i) {
        QCoreApplication::processEvents();
        QTest::qWait(25);
    }
}

bool save(const QPixmap &picture, const QString &path)
{
    const bool saved = picture.save(path, "PNG");
    std::fprintf(stderr, "%s %s\n", saved ? "wrote" : "could not write", qPrintable(path));
    return saved;
}

qint64 account(const QString &name, const QString &kind, int order, qint64 openingCents, const QString &remark = {})
{
    ScriptedPrompter quiet;
    Account a;
    a.name = name;
    a.kind = kind;
    a.debt = kindIsDebt(kind, name);
    a.openingCents = openingCents;
    a.openingDay = QDate(2025, 4, 1);
    a.order = order;
    a.remark = remark;
    saveAccount(userConnection, userRecordset, &a, quiet);
    return a.id;
}

// A year of a household: salaries into the bank, shopping on the card, the card paid from the
// bank, cash drawn, a little WeChat money.
void seed()
{
    ScriptedPrompter quiet;
    const qint64 cash = account("现金", "现金", 1, 80000);
    const qint64 bank = account("招商银行", "储蓄卡", 2, 2350000, "工资卡");
    const qint64 card = account("招商信用卡", "信用卡", 3, -312000, "每月8日还款");
    const qint64 wechat = account("微信零钱", "微信", 4, 26000);
    account("旧存折", "储蓄卡", 5, 0);
    QList<PendingRow> rows;
    for (QDate month(2025, 4, 1); month <= QDate(2026, 3, 1); month = month.addMonths(1)) {
        const auto day = [&month](int d) { return month.addDays(d - 1).toString("yyyy-MM-dd"); };
        rows.append({"工资", "月薪", "0", "12800", "张三", day(10), {}, bank});
        rows.append({"生活", "超市", "0", "0", "张三", day(3), {}, card});
        rows.last().expense = QString::number(1500 + (month.month() * 137) % 900);
        rows.append({"生活", "水电燃气", "286.40", "0", "张三", day(15), {}, bank});
        rows.append({"交通", "加油", "420", "0", "李四", day(18), {}, card});
        rows.append({"餐饮", "早餐", "126.50", "0", "张三", day(20), "一个月的早餐", cash});
        rows.append({"餐饮", "外卖", "98.00", "0", "李四", day(22), {}, wechat});
        if (month.month() == 9)
            rows.append({"居家", "空调", "3999", "0", "张三", day(25), "换季促销", card});
    }
    saveNewRecords(userConnection, rows, quiet);
    for (QDate month(2025, 4, 1); month <= QDate(2026, 3, 1); month = month.addMonths(1)) {
        Transfer payOff{0, month.addDays(7), bank, card, 250000, QStringLiteral("还信用卡"), {}, false};
        saveTransfer(userConnection, userRecordset, &payOff, quiet);
        Transfer draw{0, month.addDays(11), bank, cash, 50000, QStringLiteral("取现"), {}, false};
        saveTransfer(userConnection, userRecordset, &draw, quiet);
        Transfer topUp{0, month.addDays(12), bank, wechat, 20000, QStringLiteral("充值"), {}, false};
        saveTransfer(userConnection, userRecordset, &topUp, quiet);
    }
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    useProgramFont();
    useChineseTexts();
    const QStringList args = app.arguments();
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: accountshots FOLDER\n");
        return 2;
    }
    const QDir out(args[1]);
    Clock::setFixed(QDateTime(QDate(2026, 3, 31), QTime(20, 0)));
    QSettings(QSettings::NativeFormat, QSettings::UserScope, "tavrix", "kelm").clear();
    ProgramFolder folder;
    ScriptedPrompter prompter;
    auto window = std::make_unique<MainWindow>();
    if (window->start() != StartupResult::Started)
        return 1;
    auto *pages = new SessionPages(window.get(), prompter); // the main window's child
    for (int i = 0; i < 3 && !window->isVisible(); ++i)
        window->splashTick();
    pages->openRegistration();
    LayoutWindow *registration = pages->registrationWindow();
    registration->unit<EditBox>("用户名框")->setText("张三");
    registration->unit<EditBox>("新的密码框")->setText("pw");
    registration->unit<EditBox>("确认密码框")->setText("pw");
    registration->unit<GraphicButton>("图形按钮3")->click();
    LayoutWindow *view = window->page("view");
    view->unit<EditBox>("登录用户名框")->setText("张三");
    view->unit<EditBox>("登录密码框")->setText("pw");
    view->unit<GraphicButton>("登录按钮")->click();
    if (!window->loggedIn())
        return 1;
    seed();
    window->move(40, 40);
    window->findChild<GraphicButton *>("账户按钮")->click();
    LayoutWindow *page = window->page("accounts");
    auto *accounts = page->unit<ListView>("账户列表框");
    const auto choose = [accounts](const QString &name) {
        for (int row = 0; row < accounts->rowCount(); ++row)
            if (accounts->cellText(row, 0) == name)
                accounts->selectRow(row);
    };
    choose("招商银行");
    settle();
    bool ok = save(window->grab(), out.filePath("accounts-page.png"));

    // The card's register with one of its transfers open.
    choose("招商信用卡");
    page->unit<DateBox>("明细开始框")->setDateTime(QDateTime(QDate(2026, 1, 1), QTime(0, 0)));
    auto *lines = page->unit<ListView>("明细列表框");
    for (int row = 0; row < lines->rowCount(); ++row)
        if (lines->cellText(row, 1).startsWith(QStringLiteral("转入")))
            lines->selectRow(row);
    page->unit<GraphicButton>("修改本行按钮")->click();
    settle();
    QScreen *screen = QGuiApplication::primaryScreen();
    ok = save(screen->grabWindow(0, window->x(), window->y(), window->width(), window->height()), out.filePath("account-register.png")) && ok;
    for (LayoutWindow *each : window->findChildren<LayoutWindow *>())
        if (each->layoutName() == "transfer")
            each->close();

    // The card checked against its bill, and the card's own window.
    page->unit<GraphicButton>("对账按钮")->click();
    const auto opened = [&window](const QString &layout) -> LayoutWindow * {
        for (LayoutWindow *each : window->findChildren<LayoutWindow *>())
            if (each->layoutName() == layout && each->isVisible())
                return each;
        return nullptr;
    };
    if (LayoutWindow *reconcile = opened("reconcile")) {
        reconcile->unit<EditBox>("实际余额框")->setText("5480.00");
        settle();
        ok = save(reconcile->grab(), out.filePath("reconcile-window.png")) && ok;
        reconcile->close();
    }
    page->unit<GraphicButton>("修改账户按钮")->click();
    if (LayoutWindow *editor = opened("account")) {
        settle();
        ok = save(editor->grab(), out.filePath("account-window.png")) && ok;
        editor->close();
    }

    page->unit<GraphicButton>("净资产走势按钮")->click();
    auto *chart = window->findChild<BalanceChartWindow *>();
    if (!chart)
        return 1;
    chart->move(80, 60);
    settle();
    ok = save(chart->grab(), out.filePath("net-worth-chart.png")) && ok;
    window->hide();
    chart->close();
    window.reset();
    closeSessionData();
    return ok ? 0 : 1;
}
