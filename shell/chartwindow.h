#pragma once
// The chart window: where the money of the view page's range goes, the months of a year and the
// years of the ledger, drawn from the figures of reports/charts; a click on a type opens its item
// names. The chart can be saved as a PNG picture and printed through the print preview.
#include "pageunits.h"

#include "reports/charts.h"
#include "ui/layoutwindow.h"

#include <QDate>
#include <QPointer>
#include <QPrintPreviewDialog>

#include <functional>
#include <memory>
#include <optional>

class MainWindow;
class Prompter;
class QChart;
class QChartView;
class QGraphicsView;
class QBarSet;
class QLineSeries;
class QCategoryAxis;
class QAbstractAxis;
class QPrinter;
class QScrollArea;

enum class ChartTab { Shares, Months, Years };

class ChartWindow : public LayoutWindow
{
    Q_OBJECT
public:
    explicit ChartWindow(Prompter &prompter, QWidget *parent = nullptr);
    ~ChartWindow() override;

    // The chart of the tab, on the range of the first chart and the year of the second.
    void showFigures(ChartTab tab, const QDate &start, const QDate &end, int year);
    void setYear(int year);
    void chooseTab(ChartTab tab);
    void chooseFlow(MoneyFlow flow);
    // Where the money goes within one item type, and back to the types.
    void openType(const QString &type);
    void backToTypes();
    // Reads the figures again and draws the chart of the chosen tab.
    void redraw();

    ChartTab tab() const { return current; }
    MoneyFlow flow() const { return shownFlow; }
    std::optional<QString> openedType() const { return opened; }
    QChart *chart() const;
    bool emptyStateShown() const;
    QString emptyStateText() const;
    QString captionText() const;
    // The exact amount a hovered bar or point tells, as its tooltip shows it.
    QString barTip(const QString &set, int index) const;

    // The chart with its figures on white, as saved and printed: names whole, no hints for the window.
    QImage picture() const;
    void savePicture();
    void paintForPrinter(QPrinter *printer) const;
    // The picture's title: the tab and the caption's figures, without the hint the window adds for the mouse.
    QString pictureTitle() const;
    // The chart of the picture where it differs from the window's: the share chart, which names
    // every group whole where the window cuts long names. Null for the months and the years.
    std::unique_ptr<QChartView> pictureView() const;
    void openPrintPreview();
    QPrintPreviewDialog *printPreview() const { return preview; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void drawShares();
    void drawPeriods(const QList<PeriodFigures> &periods, bool running);
    QChart *shareChart(bool wholeNames) const;
    void showEmptyState(const QString &text);
    void showTabs();
    QChart *newChart() const;
    void installChart(QChart *chart);
    void setCaption(const QString &figures, const QString &hint = {});
    void showTip(bool on, const QString &set, int index);

    Prompter &prompter;
    ChartTab current = ChartTab::Shares;
    MoneyFlow shownFlow = MoneyFlow::Expense;
    std::optional<QString> opened;
    QDate start, end;
    int year = 0;

    ChartUnits units;
    QWidget *tabBar;
    QScrollArea *scroller;
    QChartView *view;
    ShareChart shares;
    QList<PeriodFigures> periods;
    QString figureCaption;
    QString hoverTip; // of the bar or point under the mouse
    // The series of the months or years chart on show, kept to take the figures of another year.
    struct ShownPeriods
    {
        QStringList captions;
        QBarSet *income, *expense;
        QLineSeries *balance, *running;
        QCategoryAxis *amounts, *runningAmounts;
    };
    std::optional<ShownPeriods> shownPeriods;
    QPointer<QPrintPreviewDialog> preview;
};

// Where the chart window opens: beside the main window when the screen has room, else over it a
// little down and to the right, leaving its title bar and menu in sight; within the screen.
QPoint chartWindowPlace(const QRect &main, const QSize &size, const QRect &screen);

// Opens the chart window of the main window's session, or brings it forward, on the given tab with
// the view page's date range and the statistics page's year. It closes when the session ends.
ChartWindow *openChartWindow(MainWindow *main, Prompter &prompter, ChartTab tab);

// The look the chart windows share, for the charts drawn outside this window: the plate, an axis
// of amounts on round limits in 万 and 亿, an axis of captions (every few when they are many),
// a line with its points, the program's font and the colours of the skin.
namespace ChartLook {
QChart *plate();
QCategoryAxis *amountAxis(const AmountScale &scale);
QAbstractAxis *captionAxis(const QStringList &captions);
QLineSeries *line(const QString &name, const QColor &colour);
QFont font(int pixelSize, bool bold = false);
QColor ink();
QColor quiet();
QColor chosen(); // a chosen tab and its bar
QColor balance();
// The chart as a picture to keep: the title above it, at twice the screen's scale (sharp enough to
// print); drawn from `drawn` (a view of the whole chart) when given, else from the view as it is.
QImage picture(const QGraphicsView *view, const QString &title, QGraphicsView *drawn = nullptr);
// Asks where to save the picture under the proposed name and writes it there whole, telling the
// person how it went.
void savePicture(Prompter &prompter, const QString &proposedName, const std::function<QImage()> &picture);
} // namespace ChartLook
