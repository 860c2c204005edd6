#include "choiceboxes.h"

#include "shelldressing.h"

#include "common/datetext.h"
#include "ui/layoutwindow.h"
#include "ui/units.h"

#include <QShortcut>

namespace {

const QString untickedMark = QStringLiteral("□ ");
const QString tickedMark = QStringLiteral("▣ ");

template<class Proxy>
void openOnLeftPress(Proxy *proxy, std::function<void()> open)
{
    QObject::connect(proxy, &Proxy::pressed, proxy, [open](Qt::MouseButton button, const QPoint &) {
        if (button == Qt::LeftButton)
            open();
    });
}

} // namespace

void wireDateChoice(DateBox *box, Label *shown, GraphicButton *button)
{
    shown->setText(dateText(box->dateTime(), 1));
    QObject::connect(box, &QDateTimeEdit::dateTimeChanged, shown, [shown](const QDateTime &value) { shown->setText(dateText(value, 1)); });
    openOnLeftPress(shown, [box] { box->openCalendar(); });
    QObject::connect(button, &GraphicButton::clicked, box, &DateBox::openCalendar);
}

QDate chosenDay(const DateBox *box)
{
    return box->dateTime().date();
}

void chooseDay(DateBox *box, const QDate &day)
{
    box->setDateTime(QDateTime(day, QTime(0, 0)));
}

void wireListChoice(ComboBox *box, Label *shown, GraphicButton *button)
{
    shown->setText(box->currentText());
    QObject::connect(box, &QComboBox::currentTextChanged, shown, &QLabel::setText);
    openOnLeftPress(shown, [box] { box->openDropDown(); });
    QObject::connect(button, &GraphicButton::clicked, box, &ComboBox::openDropDown);
}

void chooseItem(ComboBox *box, Label *shown, int index)
{
    box->setCurrentIndex(index);
    shown->setText(box->currentText());
}

bool isTicked(const TransparentLabel *label)
{
    return label->text().startsWith(tickedMark);
}

void setTicked(TransparentLabel *label, bool on)
{
    QString text = label->text();
    if (text.startsWith(tickedMark) || text.startsWith(untickedMark))
        text = text.mid(tickedMark.size());
    label->setText((on ? tickedMark : untickedMark) + text);
}

void wireTick(TransparentLabel *label, std::function<void(bool)> changed)
{
    setTicked(label, isTicked(label));
    label->setCursor(Qt::PointingHandCursor);
    openOnLeftPress(label, [label, changed] {
        setTicked(label, !isTicked(label));
        if (changed)
            changed(isTicked(label));
    });
}

void showDialogOver(LayoutWindow *window, QWidget *mainWindow, std::initializer_list<GraphicButton *> closers, QWidget *firstBox)
{
    for (GraphicButton *button : closers)
        QObject::connect(button, &GraphicButton::clicked, window, &QWidget::close);
    QObject::connect(new QShortcut(Qt::Key_Escape, window), &QShortcut::activated, window, &QWidget::close);
    window->moveOnBarePress();
    dressDialogWindow(window);
    if (mainWindow)
        window->move(mainWindow->geometry().center() - window->rect().center());
    window->show();
    firstBox->setFocus();
}
