#include "transferwindow.h"

#include "choiceboxes.h"

#include "common/numbers.h"
#include "dataaccess/instances.h"
#include "ui/layoutwindow.h"
#include "ui/units.h"


namespace {

struct TransferUnits
{
    TransparentLabel *title, *note;
    DateBox *day;
    Label *dayShown, *fromShown, *toShown;
    ComboBox *from, *to;
    EditBox *amount, *remark;
    GraphicButton *dayButton, *fromDrop, *toDrop, *save, *remove, *cancel, *close;
    static TransferUnits bind(LayoutWindow &w)
    {
        return {w.requiredUnit<TransparentLabel>(QStringLiteral("标题标签")),
                w.requiredUnit<TransparentLabel>(QStringLiteral("说明标签")),
                w.requiredUnit<DateBox>(QStringLiteral("日期框")),
                w.requiredUnit<Label>(QStringLiteral("日期标签")),
                w.requiredUnit<Label>(QStringLiteral("转出标签")),
                w.requiredUnit<Label>(QStringLiteral("转入标签")),
                w.requiredUnit<ComboBox>(QStringLiteral("转出组合框")),
                w.requiredUnit<ComboBox>(QStringLiteral("转入组合框")),
                w.requiredUnit<EditBox>(QStringLiteral("金额框")),
                w.requiredUnit<EditBox>(QStringLiteral("备注框")),
                w.requiredUnit<GraphicButton>(QStringLiteral("日期按钮")),
                w.requiredUnit<GraphicButton>(QStringLiteral("转出下拉按钮")),
                w.requiredUnit<GraphicButton>(QStringLiteral("转入下拉按钮")),
                w.requiredUnit<GraphicButton>(QStringLiteral("保存按钮")),
                w.requiredUnit<GraphicButton>(QStringLiteral("删除按钮")),
                w.requiredUnit<GraphicButton>(QStringLiteral("取消按钮")),
                w.requiredUnit<GraphicButton>(QStringLiteral("关闭按钮"))};
    }
};

// The open accounts, and a closed one the transfer names already, so an old transfer keeps its
// sides; the first item stands for no choice yet.
void fillAccounts(ComboBox *box, Label *shown, const QList<Account> &accounts, qint64 chosen, const QString &none)
{
    box->addItem(none, qint64(0));
    for (const Account &a : accounts)
        if (!a.closed || a.id == chosen)
            box->addItem(a.closed ? a.name + QStringLiteral("（已关闭）") : a.name, a.id);
    chooseItem(box, shown, std::max(0, box->findData(chosen)));
}

} // namespace

LayoutWindow *openTransferWindow(QWidget *mainWindow, Prompter &prompter, const Transfer &transfer, std::function<void()> changed)
{
    auto *window = new LayoutWindow(QStringLiteral("transfer"), mainWindow);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowModality(Qt::ApplicationModal);
    const TransferUnits units = TransferUnits::bind(*window);
    const QString title = transfer.adjustment ? QStringLiteral("修改余额调整")
                        : transfer.id == 0    ? QStringLiteral("转账")
                                              : QStringLiteral("修改转账");
    units.title->setText(title);
    window->setWindowTitle(title);

    wireDateChoice(units.day, units.dayShown, units.dayButton);
    chooseDay(units.day, transfer.day);
    wireListChoice(units.from, units.fromShown, units.fromDrop);
    wireListChoice(units.to, units.toShown, units.toDrop);
    const QList<Account> accounts = listAccounts(userRecordset, true);
    // An adjustment has one side only: the account it set right, which stays as it is.
    const QString none = transfer.adjustment ? QStringLiteral("（无）") : QStringLiteral("（请选择账户）");
    fillAccounts(units.from, units.fromShown, accounts, transfer.from, none);
    fillAccounts(units.to, units.toShown, accounts, transfer.to, none);
    for (GraphicButton *drop : {units.fromDrop, units.toDrop})
        drop->setEnabled(!transfer.adjustment);
    for (Label *side : {units.fromShown, units.toShown})
        side->setEnabled(!transfer.adjustment);
    units.amount->setText(transfer.cents > 0 ? centsText(transfer.cents) : QString());
    units.remark->setText(transfer.remark);
    units.note->setText(transfer.adjustment ? QStringLiteral("这是一笔对账时记下的余额调整，只改动一个账户的余额。")
                                            : QStringLiteral("转账只在账户之间移动钱，不算收入，也不算支出。"));
    units.remove->setVisible(transfer.id != 0);

    QObject::connect(units.save, &GraphicButton::clicked, window, [window, units, transfer, changed, &prompter] {
        Transfer edited = transfer;
        edited.day = chosenDay(units.day);
        edited.from = units.from->currentData().toLongLong();
        edited.to = units.to->currentData().toLongLong();
        qint64 cents = 0;
        if (!typedCents(units.amount->text(), &cents)) {
            prompter.showMessage(QStringLiteral("请输入转账金额，金额必须大于0！"));
            units.amount->setFocus();
            return;
        }
        edited.cents = cents;
        edited.remark = units.remark->text();
        if (!saveTransfer(userConnection, userRecordset, &edited, prompter))
            return;
        window->close();
        if (changed)
            changed();
    });
    QObject::connect(units.remove, &GraphicButton::clicked, window, [window, transfer, changed, &prompter] {
        if (!deleteTransfer(userConnection, transfer.id, prompter))
            return;
        window->close();
        if (changed)
            changed();
    });
    showDialogOver(window, mainWindow, {units.cancel, units.close}, units.amount);
    return window;
}
