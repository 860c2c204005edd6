#pragma once
// The choices of the newer windows, made as the styled pages make theirs: a label shows the chosen
// day or item, and the hidden date box or drop-down behind it opens from the label and its arrow
// button; a label that a click ticks and unticks stands for a yes/no choice.
#include <QDate>
#include <QString>

#include <functional>

#include <initializer_list>

class ComboBox;
class DateBox;
class GraphicButton;
class Label;
class LayoutWindow;
class QObject;
class QWidget;
class TransparentLabel;

// The label follows the box's day; a press on the label or the button opens the calendar.
void wireDateChoice(DateBox *box, Label *shown, GraphicButton *button);
QDate chosenDay(const DateBox *box);
void chooseDay(DateBox *box, const QDate &day);

// The label shows the chosen item; a press on the label or the button drops the list down.
void wireListChoice(ComboBox *box, Label *shown, GraphicButton *button);
void chooseItem(ComboBox *box, Label *shown, int index);

// "□ text" unticked, "▣ text" ticked (both marks are in the program's CJK face); a left press
// turns it over and tells the new state.
bool isTicked(const TransparentLabel *label);
void setTicked(TransparentLabel *label, bool on);
void wireTick(TransparentLabel *label, std::function<void(bool)> changed = {});

// Shows a newer dialog as the others show themselves: dressed by the skin, over the middle of the
// main window, moved by a press on its bare background, closed by its closing buttons and Esc;
// the focus goes to the first box.
void showDialogOver(LayoutWindow *window, QWidget *mainWindow, std::initializer_list<GraphicButton *> closers, QWidget *firstBox);
