#include "accountwindow.h"

#include "choiceboxes.h"

#include "common/clock.h"
#include "common/numbers.h"
#include "dataaccess/instances.h"
#include "ui/layoutwindow.h"
#include "ui/units.h"


namespace {

struct AccountUnits
{
    TransparentLabel *title, *openingCaption, *debt, *closed;
    EditBox *name, *opening, *order, *remark;
    ComboBox *kinds;
    Label *kind, *openingDayShown;
    GraphicButton *kindDrop, *openingDayButton, *save, *cancel, *close;
    DateBox *openingDay;
    static AccountUnits bind(LayoutWindow &w)
    {
        return {w.requiredUnit<TransparentLabel>(QStringLiteral("标题标签")),
                w.requiredUnit<TransparentLabel>(QStringLiteral("期初说明标签")),
                w.requiredUnit<TransparentLabel>(QStringLiteral("负债标签")),
                w.requiredUnit<TransparentLabel>(QStringLiteral("关闭账户标签")),
                w.requiredUnit<EditBox>(QStringLiteral("名称框")),
                w.requiredUnit<EditBox>(QStringLiteral("期初余额框")),
                w.requiredUnit<EditBox>(QStringLiteral("顺序框")),
                w.requiredUnit<EditBox>(QStringLiteral("备注框")),
                w.requiredUnit<ComboBox>(QStringLiteral("类型组合框")),
                w.requiredUnit<Label>(QStringLiteral("类型标签")),
                w.requiredUnit<Label>(QStringLiteral("期初日期标签")),
                w.requiredUnit<GraphicButton>(QStringLiteral("类型下拉按钮")),
                w.requiredUnit<GraphicButton>(QStringLiteral("期初日期按钮")),
                w.requiredUnit<GraphicButton>(QStringLiteral("保存按钮")),
                w.requiredUnit<GraphicButton>(QStringLiteral("取消按钮")),
                w.requiredUnit<GraphicButton>(QStringLiteral("关闭按钮")),
                w.requiredUnit<DateBox>(QStringLiteral("期初日期框"))};
    }
};

// A debt's opening balance is typed and shown as what is owed.
void showDebt(const AccountUnits &units, bool debt)
{
    setTicked(units.debt, debt);
    units.openingCaption->setText(debt ? QStringLiteral("期初欠款：") : QStringLiteral("期初余额："));
}

} // namespace

LayoutWindow *openAccountWindow(QWidget *mainWindow, Prompter &prompter, const Account &account,
                                std::function<void(const Account &)> saved)
{
    auto *window = new LayoutWindow(QStringLiteral("account"), mainWindow);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowModality(Qt::ApplicationModal);
    const AccountUnits units = AccountUnits::bind(*window);
    const QString title = account.id == 0 ? QStringLiteral("新建账户") : QStringLiteral("修改账户");
    units.title->setText(title);
    window->setWindowTitle(title);

    units.kinds->addItems(accountKinds());
    wireListChoice(units.kinds, units.kind, units.kindDrop);
    chooseItem(units.kinds, units.kind, std::max(0, int(accountKinds().indexOf(account.kind))));
    wireDateChoice(units.openingDay, units.openingDayShown, units.openingDayButton);
    chooseDay(units.openingDay, account.openingDay.isValid() ? account.openingDay : Clock::today());
    units.name->setText(account.name);
    units.name->setMaxLength(accountNameLongest);
    units.opening->setText(centsText(account.debt ? -account.openingCents : account.openingCents));
    units.order->setText(QString::number(account.order));
    units.remark->setText(account.remark);
    showDebt(units, account.debt);
    wireTick(units.debt, [units](bool on) { showDebt(units, on); });
    setTicked(units.closed, account.closed);
    wireTick(units.closed);
    // A new account's kind proposes whether it is a debt; the person may still say otherwise.
    if (account.id == 0)
        QObject::connect(units.kinds, &QComboBox::textActivated, window, [units](const QString &kind) {
            showDebt(units, kindIsDebt(kind, units.name->text()));
        });

    QObject::connect(units.save, &GraphicButton::clicked, window, [window, units, account, saved, &prompter] {
        Account edited = account;
        edited.name = units.name->text();
        edited.kind = units.kinds->currentText();
        edited.debt = isTicked(units.debt);
        qint64 opening = 0;
        if (!typedCents(units.opening->text().isEmpty() ? QStringLiteral("0") : units.opening->text(), &opening)) {
            prompter.showMessage(QStringLiteral("期初余额必须是数字！"));
            units.opening->setFocus();
            return;
        }
        if (std::abs(opening) > amountLimitCents) {
            prompter.showMessage(QStringLiteral("金额超出范围，不能超过") + amountLimitText + QStringLiteral("！"));
            return;
        }
        edited.openingCents = edited.debt ? -opening : opening;
        edited.openingDay = chosenDay(units.openingDay);
        bool whole = false;
        const int order = units.order->text().trimmed().isEmpty() ? 0 : units.order->text().trimmed().toInt(&whole);
        if (!units.order->text().trimmed().isEmpty() && !whole) {
            prompter.showMessage(QStringLiteral("排列顺序必须是整数！"));
            units.order->setFocus();
            return;
        }
        edited.order = order;
        edited.closed = isTicked(units.closed);
        edited.remark = units.remark->text();
        if (!saveAccount(userConnection, userRecordset, &edited, prompter))
            return;
        window->close();
        if (saved)
            saved(edited);
    });
    showDialogOver(window, mainWindow, {units.cancel, units.close}, units.name);
    return window;
}
