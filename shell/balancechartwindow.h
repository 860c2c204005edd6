#pragma once
// The balance chart window of the accounts page: the month-end balances of one account, or the
// household's net worth, as a line over the last year, the last three years or the whole ledger.
// The chart can be saved as a PNG picture.
#include "accounts/accounts.h"
#include "ui/layoutwindow.h"

#include <QList>

class MainWindow;
class Prompter;
class QChart;
class QChartView;
class QWidget;
class TransparentLabel;

enum class BalanceRange { Year, ThreeYears, Whole };

class BalanceChartWindow : public LayoutWindow
{
    Q_OBJECT
public:
    explicit BalanceChartWindow(Prompter &prompter, QWidget *parent = nullptr);
    ~BalanceChartWindow() override;

    // The account's balances (an account id 0: the net worth), on the range chosen last.
    void showAccount(const Account &account);
    void chooseRange(BalanceRange range);
    // Reads the balances again and draws them.
    void redraw();

    BalanceRange range() const { return shownRange; }
    qint64 accountId() const { return account.id; }
    const QList<BalancePoint> &points() const { return shown; }
    QChart *chart() const;
    QString captionText() const;
    bool emptyStateShown() const;

    // The chart with its caption on white, as saved.
    QImage picture() const;
    void savePicture();

private:
    void showTabs();
    void showEmptyState(const QString &text);
    void installChart(QChart *chart);

    Prompter &prompter;
    Account account;
    BalanceRange shownRange = BalanceRange::Year;
    QList<BalancePoint> shown;
    QList<TransparentLabel *> tabs;
    TransparentLabel *caption, *emptyState;
    QWidget *tabBar;
    QChartView *view;
};

// Opens the balance chart window of the main window's session, or brings it forward, on the
// account (id 0: the net worth). It closes when the session ends.
BalanceChartWindow *openBalanceChart(MainWindow *main, Prompter &prompter, const Account &account);
