#include "reconcilewindow.h"

#include "choiceboxes.h"

#include "dataaccess/instances.h"
#include "ui/layoutwindow.h"
#include "ui/units.h"


namespace {

struct ReconcileUnits
{
    TransparentLabel *account, *statedCaption, *oursCaption, *ours, *difference, *note;
    DateBox *day;
    Label *dayShown;
    EditBox *stated;
    GraphicButton *dayButton, *book, *cancel, *close;
    static ReconcileUnits bind(LayoutWindow &w)
    {
        return {w.requiredUnit<TransparentLabel>(QStringLiteral("账户名称标签")),
                w.requiredUnit<TransparentLabel>(QStringLiteral("实际说明标签")),
                w.requiredUnit<TransparentLabel>(QStringLiteral("账上说明标签")),
                w.requiredUnit<TransparentLabel>(QStringLiteral("账上余额标签")),
                w.requiredUnit<TransparentLabel>(QStringLiteral("差额标签")),
                w.requiredUnit<TransparentLabel>(QStringLiteral("说明标签")),
                w.requiredUnit<DateBox>(QStringLiteral("日期框")),
                w.requiredUnit<Label>(QStringLiteral("日期标签")),
                w.requiredUnit<EditBox>(QStringLiteral("实际余额框")),
                w.requiredUnit<GraphicButton>(QStringLiteral("日期按钮")),
                w.requiredUnit<GraphicButton>(QStringLiteral("记入调整按钮")),
                w.requiredUnit<GraphicButton>(QStringLiteral("取消按钮")),
                w.requiredUnit<GraphicButton>(QStringLiteral("关闭按钮"))};
    }
};

// The ledger's balance on the chosen day beside the typed one, and what booking would do.
void compare(const ReconcileUnits &units, const Account &account)
{
    const int sign = account.debt ? -1 : 1; // a debt is shown as what is owed
    bool read = false;
    const qint64 ours = balanceOn(userRecordset, account.id, chosenDay(units.day), &read);
    units.ours->setText(read ? centsAmount(sign * ours) : QStringLiteral("读取失败"));
    qint64 stated = 0;
    if (!read || !typedCents(units.stated->text(), &stated)) {
        units.difference->clear();
        units.note->setText(QStringLiteral("请输入这一天银行或支付应用显示的%1。").arg(account.debt ? QStringLiteral("欠款") : QStringLiteral("余额")));
        return;
    }
    const qint64 difference = stated - sign * ours;
    units.difference->setText(centsAmount(difference));
    units.note->setText(difference == 0 ? QStringLiteral("账上%1与实际一致，不需要调整。").arg(account.debt ? QStringLiteral("欠款") : QStringLiteral("余额"))
                                        : QStringLiteral("点击“记入调整”，在这一天记一笔“%1”，使账上%2等于实际%2。")
                                              .arg(adjustmentLabel, account.debt ? QStringLiteral("欠款") : QStringLiteral("余额")));
}

} // namespace

LayoutWindow *openReconcileWindow(QWidget *mainWindow, Prompter &prompter, const Account &account, const QDate &day,
                                  std::function<void()> booked)
{
    auto *window = new LayoutWindow(QStringLiteral("reconcile"), mainWindow);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowModality(Qt::ApplicationModal);
    const ReconcileUnits units = ReconcileUnits::bind(*window);
    units.account->setText(account.name);
    if (account.debt) {
        units.statedCaption->setText(QStringLiteral("实际欠款："));
        units.oursCaption->setText(QStringLiteral("账上欠款："));
    }
    wireDateChoice(units.day, units.dayShown, units.dayButton);
    chooseDay(units.day, day);
    compare(units, account);
    QObject::connect(units.day, &QDateTimeEdit::dateTimeChanged, window, [units, account] { compare(units, account); });
    QObject::connect(units.stated, &QLineEdit::textChanged, window, [units, account] { compare(units, account); });

    QObject::connect(units.book, &GraphicButton::clicked, window, [window, units, account, booked, &prompter] {
        qint64 stated = 0;
        if (!typedCents(units.stated->text(), &stated)) {
            prompter.showMessage(QStringLiteral("请输入银行或支付应用显示的%1！").arg(account.debt ? QStringLiteral("欠款") : QStringLiteral("余额")));
            units.stated->setFocus();
            return;
        }
        if (!bookAdjustment(userConnection, userRecordset, account.id, chosenDay(units.day), account.debt ? -stated : stated, prompter))
            return;
        window->close();
        if (booked)
            booked();
    });
    showDialogOver(window, mainWindow, {units.cancel, units.close}, units.stated);
    return window;
}
