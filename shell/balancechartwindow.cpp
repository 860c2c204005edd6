#include "balancechartwindow.h"

#include "chartwindow.h"
#include "mainwindow.h"
#include "shelldressing.h"

#include "common/clock.h"
#include "common/datetext.h"
#include "common/files.h"
#include "common/prompter.h"
#include "dataaccess/instances.h"
#include "reports/charts.h"
#include "ui/units.h"

#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QCursor>
#include <QFileInfo>
#include <QLineSeries>
#include <QPainter>
#include <QSaveFile>
#include <QScreen>
#include <QShortcut>
#include <QToolTip>

#include <algorithm>

namespace {

QString rangeName(BalanceRange range)
{
    switch (range) {
    case BalanceRange::Year: return QStringLiteral("近一年");
    case BalanceRange::ThreeYears: return QStringLiteral("近三年");
    case BalanceRange::Whole: return QStringLiteral("全部");
    }
    return {};
}

QString monthText(const QDate &day)
{
    return QStringLiteral("%1年%2月").arg(day.year()).arg(day.month());
}

} // namespace

BalanceChartWindow::BalanceChartWindow(Prompter &prompter, QWidget *parent)
    : LayoutWindow(QStringLiteral("balancechart"), parent), prompter(prompter),
      tabs{requiredUnit<TransparentLabel>(QStringLiteral("近一年标签")), requiredUnit<TransparentLabel>(QStringLiteral("近三年标签")),
           requiredUnit<TransparentLabel>(QStringLiteral("全部标签"))},
      caption(requiredUnit<TransparentLabel>(QStringLiteral("说明标签"))),
      emptyState(requiredUnit<TransparentLabel>(QStringLiteral("空状态标签"))), tabBar(new QWidget(this)),
      view(new QChartView(requiredUnit<QWidget>(QStringLiteral("图表框"))))
{
    setAttribute(Qt::WA_DeleteOnClose);
    // The chart lies on the window's own background; only its plate is drawn.
    view->setGeometry(view->parentWidget()->rect());
    view->setFrameShape(QFrame::NoFrame);
    view->setBackgroundBrush(Qt::NoBrush);
    view->setAutoFillBackground(false);
    view->viewport()->setAutoFillBackground(false);
    view->setRenderHint(QPainter::Antialiasing);
    emptyState->setTextColour(ChartLook::quiet());
    emptyState->raise();
    emptyState->hide();
    caption->setTextColour(ChartLook::ink());
    tabBar->setAutoFillBackground(true);
    QPalette bar = tabBar->palette();
    bar.setColor(QPalette::Window, ChartLook::chosen());
    tabBar->setPalette(bar);

    dressDialogWindow(this);
    for (int i = 0; i < tabs.size(); ++i)
        connect(tabs[i], &TransparentLabel::pressed, this, [this, i](Qt::MouseButton button, const QPoint &) {
            if (button == Qt::LeftButton)
                chooseRange(BalanceRange(i));
        });
    connect(requiredUnit<GraphicButton>(QStringLiteral("保存图片按钮")), &GraphicButton::clicked, this, &BalanceChartWindow::savePicture);
    connect(requiredUnit<GraphicButton>(QStringLiteral("关闭按钮")), &GraphicButton::clicked, this, &QWidget::close);
    connect(new QShortcut(Qt::Key_Escape, this), &QShortcut::activated, this, &QWidget::close);
    moveOnBarePress();
    showTabs();
}

BalanceChartWindow::~BalanceChartWindow()
{
    resetDressing(this);
}

void BalanceChartWindow::showAccount(const Account &chosen)
{
    account = chosen;
    const QString title = account.id == 0 ? QStringLiteral("净资产走势") : account.name + QStringLiteral(" 余额走势");
    requiredUnit<TransparentLabel>(QStringLiteral("标题标签"))->setText(title);
    setWindowTitle(title);
    redraw();
}

void BalanceChartWindow::chooseRange(BalanceRange range)
{
    shownRange = range;
    redraw();
}

void BalanceChartWindow::showTabs()
{
    for (int i = 0; i < tabs.size(); ++i)
        tabs[i]->setTextColour(BalanceRange(i) == shownRange ? ChartLook::chosen() : ChartLook::quiet());
    const QRect chosen = tabs.value(int(shownRange))->geometry();
    tabBar->setGeometry(chosen.left() + 14, chosen.bottom() + 1, chosen.width() - 28, 3);
    tabBar->raise();
}

QChart *BalanceChartWindow::chart() const
{
    return view->chart();
}

void BalanceChartWindow::installChart(QChart *chart)
{
    QToolTip::hideText();
    // The old chart may be the one whose hover is being handled: it goes once that is over.
    QChart *old = view->chart();
    view->setChart(chart);
    if (old)
        old->deleteLater();
}

void BalanceChartWindow::redraw()
{
    showTabs();
    emptyState->hide();
    const QDate today = Clock::today();
    QDate first = today.addMonths(shownRange == BalanceRange::ThreeYears ? -35 : -11);
    if (shownRange == BalanceRange::Whole) {
        // From the first day the account (or any) held money; a ledger without one shows a year.
        const QDate start = firstAccountDay(userRecordset, account.id);
        if (start.isValid() && start <= today)
            first = start;
    }
    shown = balanceSeries(userRecordset, account.id, first, today);
    const QString what = account.id == 0 ? QStringLiteral("净资产") : QStringLiteral("余额");
    if (shown.isEmpty()) {
        caption->setText(what + QStringLiteral("走势"));
        return showEmptyState(account.id == 0 ? QStringLiteral("还没有账户。\n\n请在“账户”页面点击“新建账户”，记下现金、银行卡和信用卡的余额。")
                                              : QStringLiteral("读不到这个账户的余额，它可能已在另一台电脑上删除了。"));
    }
    QString text = QStringLiteral("%1至%2的月末%3").arg(monthText(shown.first().day), monthText(shown.last().day), what);
    if (account.id == 0)
        text += QStringLiteral("（资产 − 负债）");
    else if (account.debt)
        text += QStringLiteral("（负债账户，欠款在零以下）");
    caption->setText(text + QStringLiteral("，%1月末：%2 元").arg(monthText(shown.last().day), centsAmount(shown.last().cents)));

    QStringList captions;
    QList<QPointF> values;
    double low = 0, high = 0;
    for (int i = 0; i < shown.size(); ++i) {
        // Short enough to stand under every point: a January stands for its year.
        const QDate &day = shown[i].day;
        captions.append(day.month() == 1 ? QString::number(day.year()) : QStringLiteral("%1月").arg(day.month()));
        const double value = double(shown[i].cents) / 100;
        values.append(QPointF(i, value));
        low = std::min(low, value);
        high = std::max(high, value);
    }
    QChart *chart = ChartLook::plate();
    chart->legend()->hide();
    QLineSeries *line = ChartLook::line(what, ChartLook::balance());
    line->append(values);
    chart->addSeries(line);
    QAbstractAxis *months = ChartLook::captionAxis(captions);
    QCategoryAxis *amounts = ChartLook::amountAxis(amountScale(low, high));
    chart->addAxis(months, Qt::AlignBottom);
    chart->addAxis(amounts, Qt::AlignLeft);
    line->attachAxis(months);
    line->attachAxis(amounts);
    installChart(chart);
    connect(line, &QLineSeries::hovered, this, [this, what](const QPointF &point, bool on) {
        const int i = qRound(point.x());
        if (!on || i < 0 || i >= shown.size())
            return QToolTip::hideText();
        QToolTip::showText(QCursor::pos(), QStringLiteral("%1月末\n%2：%3 元").arg(monthText(shown[i].day), what, centsAmount(shown[i].cents)), view);
    });
}

void BalanceChartWindow::showEmptyState(const QString &text)
{
    QChart *plate = ChartLook::plate();
    plate->legend()->hide();
    installChart(plate);
    shown.clear();
    emptyState->setText(text);
    emptyState->show();
    emptyState->raise();
}

bool BalanceChartWindow::emptyStateShown() const
{
    return !emptyState->isHidden();
}

QString BalanceChartWindow::captionText() const
{
    return caption->text();
}

QImage BalanceChartWindow::picture() const
{
    return ChartLook::picture(view, windowTitle() + QStringLiteral("　") + caption->text());
}

void BalanceChartWindow::savePicture()
{
    if (emptyStateShown()) {
        prompter.showMessage(QStringLiteral("没有可以保存的图表！"));
        return;
    }
    const QString name = (account.id == 0 ? QStringLiteral("净资产走势") : account.name + QStringLiteral("余额走势"))
        + u'_' + rangeName(shownRange) + QStringLiteral(".png");
    ChartLook::savePicture(prompter, name, [this] { return picture(); });
}

BalanceChartWindow *openBalanceChart(MainWindow *main, Prompter &prompter, const Account &account)
{
    auto *window = main->findChild<BalanceChartWindow *>(QString(), Qt::FindDirectChildrenOnly);
    if (!window) {
        window = new BalanceChartWindow(prompter, main);
        // The balances are the session's ledger's: the window goes when the session ends.
        QObject::connect(main, &MainWindow::sessionEnded, window, &QObject::deleteLater);
        const QScreen *screen = main->screen();
        window->move(chartWindowPlace(main->frameGeometry(), window->frameGeometry().size(),
                                      screen ? screen->availableGeometry() : main->frameGeometry()));
    }
    window->showAccount(account);
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}
