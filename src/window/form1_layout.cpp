// The controls of the main window: the menus, the picture area, the working-parameter
// panel with its tool groups, the dot-correction panel and the status bar, with the
// names and captions of the design, and the wiring of the commands built so far.
// Menu items whose commands are still to come are present and do nothing yet.

#include <algorithm>
#include <utility>

#include <QAction>
#include <QActionGroup>
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeySequence>
#include <QLCDNumber>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStyle>
#include <QTimer>

#include "core/settings.h"
#include "window/after_click.h"
#include "window/form1.h"
#include "window/number_field.h"
#include "window/picture_area.h"
#include "window/scroll_text.h"
#include "window/spinner.h"
#include "window/status_line.h"

namespace pyrolux {
namespace {

// In pixels, and fixed: img1 holds the stretch factor in the row that CreatePanel builds, so a
// wider window gives the extra width to the picture and none to pnl1.
constexpr int kPanelWidth = 330;
// Name of a dynamic property on cbb1 that is true while its field holds typed text nobody has
// confirmed yet. WireCommands sets, reads and clears it. Before the first keystroke the property
// does not exist, and a missing property reads as false, so leaving an untouched field runs
// nothing.
constexpr const char* kTyped = "pyroluxTyped";
constexpr int kNumberFieldWidth = 64;

// The action is made by the menu and belongs to it, so the pointer kept in the form is good for as
// long as the menu is. The object name stays the same when LoadLanguage changes the caption, so an
// item can be looked up by name in any language.
QAction* Item(QMenu* menu, const char* name, const QString& caption) {
    QAction* action = menu->addAction(caption);
    action->setObjectName(name);
    return action;
}

// A submenu is two objects: the menu and the action that shows it in the parent. Each gets a name
// of its own, so "N34" names the menu and "N34_item" its entry, and a search by name does not
// confuse them.
QMenu* Submenu(QMenu* parent, const char* name, const QString& caption) {
    QMenu* menu = parent->addMenu(caption);
    menu->setObjectName(name);
    menu->menuAction()->setObjectName(QStringLiteral("%1_item").arg(name));
    return menu;
}

// Hands back the pointer with its own type, so that a control can be made, named and stored in one
// expression: Named(bar->addMenu(...), "File1") is still a QMenu*. It takes no ownership; the
// parent given to the constructor owns the widget.
template <typename W>
W* Named(W* widget, const char* name) {
    widget->setObjectName(name);
    return widget;
}

QLabel* Label(QWidget* parent, const char* name, const QString& text) {
    return Named(new QLabel(text, parent), name);
}

// A width of 0 or less leaves the field free, and the layout decides. The text fields edt15 and
// edt18 pass 0 and so fill the three columns they span, while the number fields pass a width in
// pixels.
QLineEdit* Field(QWidget* parent, const char* name, const QString& text,
                 int width = kNumberFieldWidth) {
    auto* field = Named(new QLineEdit(text, parent), name);
    if (width > 0) field->setFixedWidth(width);
    return field;
}

// With auto-default off, Enter in a field never counts as a press of one of these buttons, even
// inside a dialog. Enter belongs to the fields, such as edt1 and edt4, which have returnPressed
// handlers of their own.
QPushButton* Button(QWidget* parent, const char* name, const QString& caption) {
    auto* button = Named(new QPushButton(caption, parent), name);
    button->setAutoDefault(false);
    return button;
}

// The small square "S" buttons and the picture buttons.
QPushButton* SmallButton(QWidget* parent, const char* name, const QString& caption) {
    QPushButton* button = Button(parent, name, caption);
    button->setFixedSize(26, 24);
    return button;
}

// The starting state is set while nothing in WireCommands is connected yet, so it runs no command.
QCheckBox* Check(QWidget* parent, const char* name, const QString& caption, bool checked = false) {
    auto* box = Named(new QCheckBox(caption, parent), name);
    box->setChecked(checked);
    return box;
}

// Radio buttons with the same parent exclude one another, so the parent decides the group: rb1 to
// rb4 and rb18 in pnl2, rb5 and rb6 in grp1, rb7 to rb17 in grp6. A button moved to another parent
// would leave its group and could be selected beside the others.
QRadioButton* Radio(QWidget* parent, const char* name, const QString& caption,
                    bool checked = false) {
    auto* button = Named(new QRadioButton(caption, parent), name);
    button->setChecked(checked);
    return button;
}

// The range has to come before the position. A new QSlider runs from 0 to 99 and clamps what it is
// given, so vrsldr1 with its position 255 would be cut to 99 if setValue came first, and the wider
// range set afterwards would not bring 255 back.
QSlider* Slider(QWidget* parent, const char* name, int minimum, int maximum, int position) {
    auto* slider = Named(new QSlider(Qt::Horizontal, parent), name);
    slider->setRange(minimum, maximum);
    slider->setValue(position);
    return slider;
}

QGroupBox* Group(QWidget* parent, const char* name, const QString& title) {
    return Named(new QGroupBox(title, parent), name);
}

// The colour is the frame's Window palette entry, which is painted because the background is
// auto-filled; without that flag the frame would show its parent through. To change the sample
// later, set that palette entry again.
QFrame* ColourSample(QWidget* parent, const char* name, const QColor& colour) {
    auto* sample = Named(new QFrame(parent), name);
    sample->setFrameShape(QFrame::Box);
    sample->setAutoFillBackground(true);
    QPalette palette = sample->palette();
    palette.setColor(QPalette::Window, colour);
    sample->setPalette(palette);
    sample->setFixedSize(24, 22);
    return sample;
}

// Built with the owner as its parent, the grid becomes that widget's layout at once, and the
// widgets added to it become the owner's children. A widget takes one layout, so call this once
// for each owner; Qt refuses a second one with a warning.
QGridLayout* Grid(QWidget* owner) {
    auto* grid = new QGridLayout(owner);
    grid->setContentsMargins(6, 4, 6, 6);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(4);
    return grid;
}

QFrame* Separator(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

}  // namespace

// Makes the menus and stores them in the form's members, with the Russian captions as the starting
// texts. LoadLanguage and WireCommands use those members without a null check, so this has to run
// before either of them. Nothing is connected here: until WireCommands has run, choosing an item
// runs no command.
void TForm1::CreateMenus() {
    QMenuBar* bar = menuBar();

    File1 = Named(bar->addMenu(QStringLiteral("Файл")), "File1");
    N10 = Item(File1, "N10", QStringLiteral("Загрузить изображение"));
    N12 = Item(File1, "N12", QStringLiteral("Сохранить изображение (*.bmp)"));
    nc1 = Item(File1, "nc1", QStringLiteral("Создать и сохранить gcode(*.nc)"));
    GcodePreview1 = Item(File1, "GcodePreview1", QStringLiteral("Просмотр G-code"));
    N23 = Item(File1, "N23", QStringLiteral("Открыть папку с постпроцессорами"));
    N40 = Item(File1, "N40", QStringLiteral("Открыть папку с элементами"));
    File1->addSeparator();
    N42 = Item(File1, "N42", QStringLiteral("Создать новый проект"));
    File1->addSeparator();
    N2 = Item(File1, "N2", QStringLiteral("Выход"));

    N17 = Named(bar->addMenu(QStringLiteral("Редактировать")), "N17");
    N24 = Item(N17, "N24", QStringLiteral("Скопировать в буфер"));
    N25 = Item(N17, "N25", QStringLiteral("Вставить из буфера"));
    N13 = Item(N17, "N13", QStringLiteral("Отразить по горизонтали"));
    N14 = Item(N17, "N14", QStringLiteral("Отразить по вертикали"));
    N901 = Item(N17, "N901", QStringLiteral("Повернуть на 90 град. CW"));
    N90CCW1 = Item(N17, "N90CCW1", QStringLiteral("Повернуть на 90 град. CCW"));
    N8 = Item(N17, "N8", QStringLiteral("Инвертировать"));
    // Apply from the menu: the tool panels' Apply is out of reach once their panel is
    // gone, and a command that starts from the source picture drops what is shown.
    N17->addSeparator();
    Apply1 = Item(N17, "Apply1", QStringLiteral("Применить"));
    // Qt tells the main Enter key (Key_Return) from the one on the number pad (Key_Enter), so both
    // sequences are needed for Ctrl+Enter to work on either key.
    Apply1->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)});

    N3 = Named(bar->addMenu(QStringLiteral("Инструменты")), "N3");
    N34 = Submenu(N3, "N34", QStringLiteral("Фильтры"));
    N5 = Item(N34, "N5", QStringLiteral("Точечный Floyd-Steinberg"));
    N44 = Item(N34, "N44", QStringLiteral("Точками с коррекцией"));
    N6 = Item(N34, "N6", QStringLiteral("Точечный мутно"));
    N7 = Item(N34, "N7", QStringLiteral("Точечный разброс"));
    N11 = Item(N34, "N11", QStringLiteral("Крестик 1"));
    N21 = Item(N34, "N21", QStringLiteral("Крестик 2"));
    N31 = Item(N34, "N31", QStringLiteral("Крестик 3"));
    N41 = Item(N34, "N41", QStringLiteral("Крестик 4"));
    N15 = Item(N34, "N15", QStringLiteral("Слабый разброс"));
    N16 = Item(N34, "N16", QStringLiteral("Мутное стекло"));
    N18 = Item(N34, "N18", QStringLiteral("Мозайка"));
    N9 = Item(N34, "N9", QStringLiteral("Черно-белое"));
    N28 = Item(N34, "N28", QStringLiteral("Точечная картина"));
    N22 = Item(N34, "N22", QStringLiteral("Оттенки серого"));
    N110 = Item(N34, "N110", QStringLiteral("Найти границы"));
    // Our own: the error-diffusion kernels engravers know from other programs.
    N45 = Submenu(N34, "N45", QStringLiteral("Ещё фильтры"));
    N46 = Item(N45, "N46", QStringLiteral("Точечный Atkinson"));
    N47 = Item(N45, "N47", QStringLiteral("Точечный Jarvis-Judice-Ninke"));
    N48 = Item(N45, "N48", QStringLiteral("Точечный Stucki"));
    N49 = Item(N45, "N49", QStringLiteral("Точечный Sierra"));
    N45->addSeparator();
    // The figure 1 is plain text here. ShowOwnTextsInEnglish composes the English caption of the
    // same item from DotGamma, so a change to the form of this caption has to be made there as
    // well.
    N50 = Item(N45, "N50", QStringLiteral("Гамма перед точками: 1..."));
    N4 = Item(N3, "N4", QStringLiteral("Вернуть оригинал"));
    N30 = Item(N3, "N30", QStringLiteral("Виньетка"));
    N32 = Item(N3, "N32", QStringLiteral("Текст под углом"));
    N36 = Item(N3, "N36", QStringLiteral("Текст вдоль эллипса"));
    N37 = Item(N3, "N37", QStringLiteral("Обрезать в размер"));
    N39 = Item(N3, "N39", QStringLiteral("Размер холста "));
    N38 = Item(N3, "N38", QStringLiteral("Вставить элемент"));
    N33 = Item(N3, "N33", QStringLiteral("Ластик"));

    N19 = Named(bar->addMenu(QStringLiteral("О Программе")), "N19");
    N20 = Item(N19, "N20", QStringLiteral("О Программе"));
    // The caption is read from WebLinks once, at this moment, so WebLinks.Site must hold its text
    // before the menus are made. No pack key sets N43, and it reads the same in every language.
    N43 = Item(N19, "N43", QString::fromStdString(WebLinks.Site));
    N29 = Item(N19, "N29", QStringLiteral("Проверить обновление"));
    Language1 = Submenu(N19, "Language1", QStringLiteral("Language"));
    Russian1 = Item(Language1, "Russian1", QStringLiteral("Russian"));
    English1 = Item(Language1, "English1", QStringLiteral("English"));
    German1 = Item(Language1, "German1", QStringLiteral("German"));
    // The language chosen for the next start carries the mark.
    auto* languages = new QActionGroup(Language1);
    // The group is exclusive, as a QActionGroup is by default, so checking one language unchecks
    // the others. A click moves the mark before the triggered handler runs; that is why
    // ChooseLanguageMarked has to put the mark back when the choice could not be stored.
    // MarkLanguage relies on the items being checkable, since setChecked does nothing on an item
    // that is not.
    for (QAction* language : {Russian1, English1, German1}) {
        language->setCheckable(true);
        languages->addAction(language);
    }

    // The desktop's usual shortcuts.
    N10->setShortcut(QKeySequence(QStringLiteral("Ctrl+O")));
    N12->setShortcut(QKeySequence(QStringLiteral("Ctrl+S")));
    N24->setShortcut(QKeySequence(QStringLiteral("Ctrl+C")));
    N25->setShortcut(QKeySequence(QStringLiteral("Ctrl+V")));
    N2->setShortcut(QKeySequence(QStringLiteral("Ctrl+Q")));

    // A free-standing pop-up, owned by the window but not hung in the menu bar. The picture area's
    // OnContextMenu opens it, and its three items share their handlers with N24, N25 and N10, so a
    // change to one of those commands shows up in both places.
    pm1 = Named(new QMenu(this), "pm1");
    N35 = Item(pm1, "N35", QStringLiteral("Скопировать"));
    N26 = Item(pm1, "N26", QStringLiteral("Вставить"));
    N27 = Item(pm1, "N27", QStringLiteral("Загрузить из файла"));
    // Copy and paste wait for the first picture load.
    N35->setEnabled(false);
    N26->setEnabled(false);
}

// Builds the central widget as a row of two: the picture area and pnl1, whose column is filled
// from top to bottom in the order of the code. It has to run before CreateToolGroups and
// CreateCorrectionPanel, which use ToolPlace and img1 as parents. The tool groups must in turn
// exist before ToolPlace gets its first resize event, because eventFilter then sets the geometry
// of all eight without a check.
void TForm1::CreatePanel() {
    auto* central = Named(new QWidget(this), "Form1Surface");
    // Without tracking Qt reports mouse moves only while a button is held, and eventFilter could
    // not clear the status line on a plain hover. A child does not inherit the setting, so it is
    // switched on for this widget, pnl1 and ToolPlace one by one.
    central->setMouseTracking(true);
    central->installEventFilter(this);
    setCentralWidget(central);
    auto* row = new QHBoxLayout(central);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);

    img1 = new TPictureArea(central);
    row->addWidget(img1, 1);

    pnl1 = Named(new QFrame(central), "pnl1");
    pnl1->setFrameShape(QFrame::StyledPanel);
    pnl1->setFixedWidth(kPanelWidth);
    pnl1->setMouseTracking(true);
    pnl1->installEventFilter(this);
    row->addWidget(pnl1);

    auto* column = new QVBoxLayout(pnl1);
    column->setContentsMargins(8, 6, 8, 6);
    column->setSpacing(5);

    // Picture size in pixels and millimetres.
    auto* size = new QGridLayout;
    size->setHorizontalSpacing(4);
    size->setVerticalSpacing(3);
    vrlbl2 = Label(pnl1, "vrlbl2", QStringLiteral("Ширина"));
    vrlbl3 = Label(pnl1, "vrlbl3", QStringLiteral("Высота"));
    edt5 = Field(pnl1, "edt5", QStringLiteral("0"), 70);
    // Read-only stops the user's typing alone; setText from the program still changes the figure.
    edt5->setReadOnly(true);
    edt6 = Field(pnl1, "edt6", QStringLiteral("0"), 70);
    lbl4 = Label(pnl1, "lbl4", QStringLiteral(" пикс."));
    edt2 = Field(pnl1, "edt2", QStringLiteral("0"), 70);
    lbl2 = Label(pnl1, "lbl2", QStringLiteral("мм"));
    btn5 = SmallButton(pnl1, "btn5", QStringLiteral("S"));
    edt3 = Field(pnl1, "edt3", QStringLiteral("0"), 70);
    lbl3 = Label(pnl1, "lbl3", QStringLiteral("мм"));
    btn6 = SmallButton(pnl1, "btn6", QStringLiteral("S"));
    // The grid has two halves of three columns: 0 to 2 for the width and 3 to 5 for the height,
    // each with field, unit and "S" button. The empty column 6 gets the stretch, so spare width
    // gathers at the right end and does not pull the fields apart.
    size->addWidget(vrlbl2, 0, 0, 1, 3);
    size->addWidget(vrlbl3, 0, 3, 1, 3);
    size->addWidget(edt5, 1, 0);
    size->addWidget(edt6, 1, 3);
    size->addWidget(lbl4, 1, 4, 1, 2);
    size->addWidget(edt2, 2, 0);
    size->addWidget(lbl2, 2, 1);
    size->addWidget(btn5, 2, 2);
    size->addWidget(edt3, 2, 3);
    size->addWidget(lbl3, 2, 4);
    size->addWidget(btn6, 2, 5);
    size->setColumnStretch(6, 1);
    column->addLayout(size);

    // Dot size in millimetres and as dots per inch.
    auto* dot = new QHBoxLayout;
    dot->setSpacing(4);
    vrlbl6 = Label(pnl1, "vrlbl6", QStringLiteral("Размер точки"));
    // The starting texts of edt1 and edt4 describe the same dot: 25.4 mm to the inch divided by
    // 0.2 mm gives 127 dots per inch. They are set separately, so a new starting size means
    // changing both.
    edt1 = Field(pnl1, "edt1", QStringLiteral("0.2"), 58);
    lbl1 = Label(pnl1, "lbl1", QStringLiteral("мм"));
    vrspnr1 = Named(new TSpinner(Qt::Vertical, pnl1), "vrspnr1");
    // Wide enough for the usual figures ("84.6667"); a longer one shows from its start.
    edt4 = Field(pnl1, "edt4", QStringLiteral("127"), 74);
    lbl8 = Label(pnl1, "lbl8", QStringLiteral("dpi"));
    dot->addWidget(vrlbl6);
    dot->addWidget(edt1);
    dot->addWidget(lbl1);
    dot->addWidget(vrspnr1);
    dot->addSpacing(6);
    dot->addWidget(edt4);
    dot->addWidget(lbl8);
    dot->addStretch(1);
    column->addLayout(dot);
    column->addWidget(Separator(pnl1));

    // Burn time, feed, laser power beside the zero-point selector.
    auto* job = new QGridLayout;
    job->setHorizontalSpacing(4);
    job->setVerticalSpacing(3);
    vrlbl4 = Label(pnl1, "vrlbl4", QStringLiteral("Время прожига (мс)"));
    edt7 = Field(pnl1, "edt7", QStringLiteral("1"), 56);
    vrlbl5 = Label(pnl1, "vrlbl5", QStringLiteral("Рабочая подача"));
    edt8 = Field(pnl1, "edt8", QStringLiteral("300"), 56);
    lbl18 = Label(pnl1, "lbl18", QStringLiteral("мм\\мин."));
    vrlbl1 = Label(pnl1, "vrlbl1", QStringLiteral("Laser Power"));
    // Five digits are just enough for the top of the slider below, 65535. The display and vrsldr1
    // are both set to 255 by hand, because the slider's signal is not connected yet and would not
    // carry its position over to the display.
    vrnm1 = Named(new QLCDNumber(5, pnl1), "vrnm1");
    vrnm1->setSegmentStyle(QLCDNumber::Flat);
    vrnm1->setFixedSize(78, 26);
    vrnm1->display(255);
    // The hand tells the user that the display can be clicked. QLCDNumber has no click signal of
    // its own, so eventFilter watches for the release of the left button over it.
    vrnm1->setCursor(Qt::PointingHandCursor);
    vrsldr1 = Slider(pnl1, "vrsldr1", 0, 65535, 255);
    vrsldr1->setToolTip(QStringLiteral("Мощность лазера"));
    job->addWidget(vrlbl4, 0, 0, 1, 2);
    job->addWidget(edt7, 0, 2);
    job->addWidget(vrlbl5, 1, 0, 1, 2);
    job->addWidget(edt8, 1, 2);
    job->addWidget(lbl18, 1, 3);
    job->addWidget(vrlbl1, 2, 0);
    job->addWidget(vrnm1, 2, 1, 1, 2);
    job->addWidget(vrsldr1, 3, 0, 1, 3);

    pnl2 = Named(new QFrame(pnl1), "pnl2");
    pnl2->setFrameShape(QFrame::StyledPanel);
    auto* zero = new QGridLayout(pnl2);
    zero->setContentsMargins(4, 4, 4, 4);
    zero->setSpacing(2);
    lbl16 = Label(pnl2, "lbl16", QStringLiteral("Нулевая"));
    lbl17 = Label(pnl2, "lbl17", QStringLiteral("точка"));
    lbl16->setAlignment(Qt::AlignCenter);
    lbl17->setAlignment(Qt::AlignCenter);
    rb2 = Radio(pnl2, "rb2", {});
    rb4 = Radio(pnl2, "rb4", {});
    rb18 = Radio(pnl2, "rb18", {});
    // Selected while it is being made, before onSelect connects its toggled signal, so rb1Click
    // does not run for this first selection.
    rb1 = Radio(pnl2, "rb1", {}, true);
    rb3 = Radio(pnl2, "rb3", {});
    rb2->setToolTip(QStringLiteral("Верхний левый угол"));
    rb4->setToolTip(QStringLiteral("Верхний правый угол"));
    rb18->setToolTip(QStringLiteral("Центр"));
    rb1->setToolTip(QStringLiteral("Нижний левый угол"));
    rb3->setToolTip(QStringLiteral("Нижний правый угол"));
    // The place in the grid is what the user goes by, since the buttons have no captions: rb2
    // upper left, rb4 upper right, rb18 centre, rb1 lower left, rb3 lower right. The tool tips
    // above name the same places, so buttons that swap cells must swap tips too.
    zero->addWidget(rb2, 0, 0, Qt::AlignLeft | Qt::AlignTop);
    zero->addWidget(lbl16, 0, 1);
    zero->addWidget(rb4, 0, 2, Qt::AlignRight | Qt::AlignTop);
    zero->addWidget(rb18, 1, 1, Qt::AlignCenter);
    zero->addWidget(rb1, 2, 0, Qt::AlignLeft | Qt::AlignBottom);
    zero->addWidget(lbl17, 2, 1);
    zero->addWidget(rb3, 2, 2, Qt::AlignRight | Qt::AlignBottom);
    // A disabled radio button keeps its checked state, so while the selector is greyed out a query
    // still finds rb1, the lower left corner, selected.
    for (QRadioButton* corner : {rb1, rb2, rb3, rb4, rb18}) corner->setEnabled(false);
    // Contour cut: the check box above the passes.
    chk2 = Check(pnl1, "chk2", QStringLiteral("Обрезка по контуру в конце задания "));
    vrlbl7 = Label(pnl1, "vrlbl7", QStringLiteral("Кол-во проходов:"));
    edt14 = Field(pnl1, "edt14", QStringLiteral("1"), 48);
    // The passes are in row 4 and chk2 in row 5. pnl2 starts at row 2 and spans three rows, 2 to
    // 4, in columns 3 and 4, so it ends just above chk2, which takes all five columns. A row put
    // in between has to move these numbers together.
    job->addWidget(vrlbl7, 4, 0, 1, 2);
    job->addWidget(edt14, 4, 2);
    job->addWidget(pnl2, 2, 3, 3, 2);
    job->addWidget(chk2, 5, 0, 1, 5);
    job->setColumnStretch(4, 1);
    column->addLayout(job);
    column->addWidget(Separator(pnl1));

    // Post-processor.
    auto* post = new QHBoxLayout;
    lbl13 = Label(pnl1, "lbl13", QStringLiteral("Постпроцессор:"));
    btn34 = Button(pnl1, "btn34", QStringLiteral("Редакт.."));
    post->addWidget(lbl13);
    post->addStretch(1);
    post->addWidget(btn34);
    column->addLayout(post);
    cbb1 = Named(new QComboBox(pnl1), "cbb1");
    cbb1->setEditable(true);
    // Without NoInsert, Enter on a typed name would add that name to the list. The list is to hold
    // what the program puts there, while the field may hold any text.
    cbb1->setInsertPolicy(QComboBox::NoInsert);
    for (const char* designed : {"Lumacut Laser", "Lumacut Laser v2", "Mach3 CNC", "LinuxCNC"})
        cbb1->addItem(QString::fromUtf8(designed));
    // Has to follow the items: the first item added to an empty box becomes the current one and
    // puts its own text in the field. setEditText replaces the text but leaves the current index
    // at 0, so it is the text, not the index, that tells whether a post-processor has been chosen.
    cbb1->setEditText(QString::fromUtf8(kNoPostProcessor));
    column->addWidget(cbb1);
    vrscrltxt1 = Named(new TScrollText(pnl1), "vrscrltxt1");
    vrscrltxt1->setFixedHeight(20);
    column->addWidget(vrscrltxt1);

    btn1 = Button(pnl1, "btn1", QStringLiteral("Вычислить G-Code и сохранить в файл."));
    btn1->setMinimumHeight(30);
    column->addWidget(btn1);

    // The tool groups share this place.
    ToolPlace = Named(new QWidget(pnl1), "ToolPlace");
    // ToolPlace has no layout, because its groups lie on top of one another instead of side by
    // side. It therefore gets no size hint from them, and this minimum is what keeps room for them
    // in a low window. Their size comes from eventFilter, which answers the resize events of
    // ToolPlace.
    ToolPlace->setMinimumHeight(230);
    // Its empty part is bare panel too, over which the status line clears.
    ToolPlace->setMouseTracking(true);
    ToolPlace->installEventFilter(this);
    column->addWidget(ToolPlace, 1);

    // The number fields take only what their range allows, so that the text a
    // post-processor receives is always a number.
    MakeNumberField(edt5, {0, 9999999}, {"Ширина (пикс.)", "Width (pix.)"});
    // The starting texts given above lie inside these ranges, for example 300 for edt8 in 0 to
    // 10000 and 1 for edt14 in 1 to 100. Whoever narrows a range has to check the starting text of
    // its field too.
    MakeNumberField(edt6, {0, 9999}, {"Высота (пикс.)", "Height (pix.)"});
    MakeNumberField(edt2, {0, 9999, false}, {"Ширина (мм)", "Width (mm)"});
    MakeNumberField(edt3, {0, 9999, false}, {"Высота (мм)", "Height (mm)"});
    MakeNumberField(edt1, {0, 9999, false, true}, {"Размер точки (мм)", "Dot size (mm)"});
    MakeNumberField(edt4, {0, 9999, false}, {"dpi", "dpi"});
    MakeNumberField(edt7, {0, 9999}, {"Время прожига (мс)", "Burn time (ms)"});
    MakeNumberField(edt8, {0, 10000}, {"Рабочая подача", "Feed rate"});
    MakeNumberField(edt14, {1, 100}, {"Кол-во проходов", "Number of passes"});

    stat1 = new TStatusLine(this);
    setStatusBar(stat1);

    // Single-shot: each start gives one timeout, 100 ms later, and a start while the timer is
    // running begins the wait anew. A burst of starts less than 100 ms apart thus ends in one call
    // of tmr1Timer. It is only set up here, not started.
    tmr1 = Named(new QTimer(this), "tmr1");
    tmr1->setInterval(100);
    tmr1->setSingleShot(true);
}

// Makes the eight tool groups as children of ToolPlace, so CreatePanel has to come first. They
// share one rectangle and are not placed in a layout; each one arranges its own controls in a grid
// of its own.
void TForm1::CreateToolGroups() {
    QWidget* place = ToolPlace;

    grp1 = Group(place, "grp1", QStringLiteral("Виньетка"));
    {
        QGridLayout* g = Grid(grp1);
        vrlbl9 = Label(grp1, "vrlbl9", QStringLiteral("Осветление:"));
        trckbr4 = Slider(grp1, "trckbr4", 1, 250, 40);
        vrlbl8 = Label(grp1, "vrlbl8", QStringLiteral("Радиус:"));
        trckbr5 = Slider(grp1, "trckbr5", 1, 1000, 50);
        rb5 = Radio(grp1, "rb5", QStringLiteral("Прямоугольник "), true);
        rb6 = Radio(grp1, "rb6", QStringLiteral("Элипс"));
        btn35 = Button(grp1, "btn35", QStringLiteral("Применить"));
        btn39 = Button(grp1, "btn39", QStringLiteral("X"));
        g->addWidget(vrlbl9, 0, 0, 1, 2);
        g->addWidget(trckbr4, 1, 0, 1, 2);
        g->addWidget(vrlbl8, 2, 0, 1, 2);
        g->addWidget(trckbr5, 3, 0, 1, 2);
        g->addWidget(rb5, 4, 0);
        g->addWidget(rb6, 4, 1);
        g->addWidget(btn35, 5, 0);
        g->addWidget(btn39, 5, 1);
        // The first row after the last used one is empty and takes the spare height, so the
        // controls stay together at the top of the group. The other groups do the same with their
        // own next free row; a row added to a group has to move that number down.
        g->setRowStretch(6, 1);
    }

    grp2 = Group(place, "grp2", QStringLiteral("Наложение текста"));
    {
        QGridLayout* g = Grid(grp2);
        edt15 = Field(grp2, "edt15", QStringLiteral("С Днем Рождения !"), 0);
        vrlbl10 = Label(grp2, "vrlbl10", QStringLiteral("Угол поворота:"));
        // The field and the slider below it both start at 45, and edt17 and trckbr8 further down
        // both start at 20. Nothing is connected at this point to bring the two into line, so a
        // new starting value has to be written in both places.
        edt16 = Field(grp2, "edt16", QStringLiteral("45"), 56);
        trckbr6 = Slider(grp2, "trckbr6", 0, 360, 45);
        chk3 = Check(grp2, "chk3", QStringLiteral("Обводка контура"));
        chk4 = Check(grp2, "chk4", QStringLiteral("Инвертировать"));
        btn36 = Button(grp2, "btn36", QStringLiteral("Шрифт"));
        btn37 = Button(grp2, "btn37", QStringLiteral("Применить"));
        btn38 = Button(grp2, "btn38", QStringLiteral("X"));
        g->addWidget(edt15, 0, 0, 1, 3);
        g->addWidget(vrlbl10, 1, 0, 1, 2);
        g->addWidget(edt16, 1, 2);
        g->addWidget(trckbr6, 2, 0, 1, 3);
        g->addWidget(chk3, 3, 0, 1, 2);
        g->addWidget(chk4, 3, 2);
        g->addWidget(btn36, 4, 0);
        g->addWidget(btn37, 4, 1);
        g->addWidget(btn38, 4, 2);
        g->setRowStretch(5, 1);
    }

    grp3 = Group(place, "grp3", QStringLiteral("Ластик"));
    {
        QGridLayout* g = Grid(grp3);
        // The 20 in this text is the starting position of trckbr7 written out by hand;
        // trckbr7Change first runs when the slider moves.
        vrlbl11 = Label(grp3, "vrlbl11", QStringLiteral("Размер (радиус): 20 точек"));
        trckbr7 = Slider(grp3, "trckbr7", 1, 50, 20);
        chk9 = Check(grp3, "chk9", QStringLiteral("BLACK"));
        btn41 = Button(grp3, "btn41", QStringLiteral("Применить"));
        btn40 = Button(grp3, "btn40", QStringLiteral("X"));
        g->addWidget(vrlbl11, 0, 0, 1, 2);
        g->addWidget(trckbr7, 1, 0, 1, 2);
        g->addWidget(chk9, 2, 0, 1, 2);
        g->addWidget(btn41, 3, 0);
        g->addWidget(btn40, 3, 1);
        g->setRowStretch(4, 1);
    }

    grp5 = Group(place, "grp5", QStringLiteral("Текст вдоль эллипса"));
    {
        QGridLayout* g = Grid(grp5);
        edt18 = Field(grp5, "edt18", QStringLiteral("С Днем Рождения !"), 0);
        vrlbl12 = Label(grp5, "vrlbl12", QStringLiteral("Отступ от края:"));
        edt17 = Field(grp5, "edt17", QStringLiteral("20"), 56);
        trckbr8 = Slider(grp5, "trckbr8", 1, 100, 20);
        vrlbl13 = Label(grp5, "vrlbl13", QStringLiteral("Позиция текста"));
        vrspnr2 = Named(new TSpinner(Qt::Horizontal, grp5), "vrspnr2");
        chk5 = Check(grp5, "chk5", QStringLiteral("Обводка контура"));
        chk6 = Check(grp5, "chk6", QStringLiteral("Инвертировать"));
        btn43 = Button(grp5, "btn43", QStringLiteral("Шрифт"));
        btn45 = Button(grp5, "btn45", QStringLiteral("Применить"));
        btn44 = Button(grp5, "btn44", QStringLiteral("X"));
        g->addWidget(edt18, 0, 0, 1, 3);
        g->addWidget(vrlbl12, 1, 0, 1, 2);
        g->addWidget(edt17, 1, 2);
        g->addWidget(trckbr8, 2, 0, 1, 3);
        g->addWidget(vrlbl13, 3, 0, 1, 2);
        g->addWidget(vrspnr2, 3, 2);
        g->addWidget(chk5, 4, 0, 1, 2);
        g->addWidget(chk6, 4, 2);
        g->addWidget(btn43, 5, 0);
        g->addWidget(btn45, 5, 1);
        g->addWidget(btn44, 5, 2);
        g->setRowStretch(6, 1);
    }

    grp6 = Group(place, "grp6", QStringLiteral("Обрезать в размер"));
    {
        QGridLayout* g = Grid(grp6);
        auto* sizes = new QHBoxLayout;
        edt19 = Field(grp6, "edt19", QStringLiteral("100"), 56);
        edt20 = Field(grp6, "edt20", QStringLiteral("150"), 56);
        btn48 = SmallButton(grp6, "btn48", {});
        btn48->setIcon(grp6->style()->standardIcon(QStyle::SP_BrowserReload));
        btn48->setToolTip(QStringLiteral("Поменять X и Y местами"));
        sizes->addWidget(Label(grp6, "grp6_x", QStringLiteral("X")));
        sizes->addWidget(edt19);
        sizes->addWidget(Label(grp6, "grp6_y", QStringLiteral("Y")));
        sizes->addWidget(edt20);
        sizes->addWidget(btn48);
        sizes->addStretch(1);
        g->addLayout(sizes, 0, 0, 1, 4);
        // Addresses of the members themselves, so that the loop can store the new buttons in them.
        // Button i is named rb(7 + i), captioned with the number i and put in row 1 + i / 4,
        // column i % 4. For i = 5 that is rb12, the size 5, in row 2, column 1; the last, i = 10,
        // is rb17 in row 3, column 2. The order has to match the two arrays in WireCommands.
        QRadioButton** papers[] = {&rb7,  &rb8,  &rb9,  &rb10, &rb11, &rb12,
                                   &rb13, &rb14, &rb15, &rb16, &rb17};
        for (int i = 0; i < 11; ++i) {
            // Kept in a local variable because Radio takes a bare pointer. setObjectName turns the
            // characters into a string of its own, so the buffer need not outlast the call.
            QByteArray name = "rb" + QByteArray::number(7 + i);
            *papers[i] = Radio(grp6, name.constData(), QStringLiteral("А%1").arg(i));
            g->addWidget(*papers[i], 1 + i / 4, i % 4);
        }
        btn47 = Button(grp6, "btn47", QStringLiteral("ОК"));
        btn46 = Button(grp6, "btn46", QStringLiteral("X"));
        g->addWidget(btn47, 4, 0, 1, 2);
        g->addWidget(btn46, 4, 2, 1, 2);
        g->setRowStretch(5, 1);
    }

    grp7 = Group(place, "grp7", QStringLiteral("Наложение элемента"));
    {
        QGridLayout* g = Grid(grp7);
        img3 = Label(grp7, "img3", {});
        // A fixed size keeps the rest of the group in place whatever the size of the picture shown
        // in the label.
        img3->setFixedSize(56, 56);
        img3->setFrameShape(QFrame::Box);
        img3->setAlignment(Qt::AlignCenter);
        cbb2 = Named(new QComboBox(grp7), "cbb2");
        cbb2->setEditable(true);
        cbb2->setInsertPolicy(QComboBox::NoInsert);
        // The whole element list at once, without scrolling, for the shipped set.
        cbb2->setMaxVisibleItems(30);
        cbb2->setEditText(QString::fromUtf8(kNoPostProcessor));
        btn59 = Button(grp7, "btn59", QStringLiteral("ИЗ ФАЙЛА"));
        btn59->setToolTip(
            QStringLiteral("Для вставки изображения удерживайте кнопку Ctrl на клавиатуре !"));
        btn60 = Button(grp7, "btn60", QStringLiteral("Цвет"));
        // Starts with the desktop theme's colour for field backgrounds, so it can differ from one
        // desktop to another; pnl3 of the new project group starts with plain white.
        pnl4 = ColourSample(grp7, "pnl4", grp7->palette().color(QPalette::Base));
        chk7 = Check(grp7, "chk7", QStringLiteral("Указать положение"), true);
        chk8 = Check(grp7, "chk8", QStringLiteral("Вписать в размеры проекта(рамка)"));
        edt21 = Field(grp7, "edt21", QStringLiteral("0"), 52);
        edt22 = Field(grp7, "edt22", QStringLiteral("0"), 52);
        btn50 = SmallButton(grp7, "btn50", QStringLiteral("S"));
        vrlbl19 = Label(grp7, "vrlbl19", QStringLiteral("90гр"));
        btn51 = SmallButton(grp7, "btn51", {});
        btn51->setIcon(grp7->style()->standardIcon(QStyle::SP_BrowserReload));
        vrlbl18 = Label(grp7, "vrlbl18", QStringLiteral("Произвольный угол"));
        edt23 = Field(grp7, "edt23", QStringLiteral("45"), 44);
        btn53 = SmallButton(grp7, "btn53", {});
        btn53->setIcon(grp7->style()->standardIcon(QStyle::SP_BrowserReload));
        btn49 = Button(grp7, "btn49", QStringLiteral("ОК"));
        btn52 = Button(grp7, "btn52", QStringLiteral("Х"));

        auto* file = new QHBoxLayout;
        file->addWidget(btn59);
        file->addWidget(btn60);
        file->addWidget(pnl4);
        file->addStretch(1);
        auto* top = new QVBoxLayout;
        top->addWidget(cbb2);
        top->addLayout(file);
        g->addWidget(img3, 0, 0);
        g->addLayout(top, 0, 1);
        g->addWidget(chk7, 1, 0, 1, 2);
        g->addWidget(chk8, 2, 0, 1, 2);
        auto* sizes = new QHBoxLayout;
        sizes->addWidget(Label(grp7, "grp7_x", QStringLiteral("X")));
        sizes->addWidget(edt21);
        sizes->addWidget(Label(grp7, "grp7_y", QStringLiteral("Y")));
        sizes->addWidget(edt22);
        sizes->addWidget(btn50);
        sizes->addStretch(1);
        g->addLayout(sizes, 3, 0, 1, 2);
        auto* turn = new QHBoxLayout;
        turn->addWidget(vrlbl19);
        turn->addWidget(btn51);
        turn->addSpacing(6);
        turn->addWidget(vrlbl18);
        turn->addWidget(edt23);
        turn->addWidget(btn53);
        turn->addStretch(1);
        g->addLayout(turn, 4, 0, 1, 2);
        auto* finish = new QHBoxLayout;
        finish->addWidget(btn49);
        finish->addWidget(btn52);
        g->addLayout(finish, 5, 0, 1, 2);
        g->setRowStretch(6, 1);
    }

    grp8 = Group(place, "grp8", QStringLiteral("Размер холста"));
    {
        QGridLayout* g = Grid(grp8);
        vrlbl20 = Label(grp8, "vrlbl20", QStringLiteral("Текущий размер"));
        // A pack replaces this whole text with its word and a colon, so the figure 20 does not
        // survive the loading of a pack. The words for width and height stay in LangText entries
        // 31 and 32, from which the label can be composed with a figure again.
        vrlbl21 = Label(grp8, "vrlbl21", QStringLiteral("Ширина: 20мм"));
        vrlbl22 = Label(grp8, "vrlbl22", QStringLiteral("Высота: 20мм"));
        vrlbl23 = Label(grp8, "vrlbl23", QStringLiteral("Новый размер"));
        vrlbl24 = Label(grp8, "vrlbl24", QStringLiteral("Ширина:"));
        vrlbl25 = Label(grp8, "vrlbl25", QStringLiteral("Высота:"));
        edt24 = Field(grp8, "edt24", QStringLiteral("20"), 56);
        edt25 = Field(grp8, "edt25", QStringLiteral("20"), 56);
        btn55 = Button(grp8, "btn55", QStringLiteral("ОК"));
        btn54 = Button(grp8, "btn54", QStringLiteral("Х"));
        g->addWidget(vrlbl20, 0, 0, 1, 2);
        g->addWidget(vrlbl21, 1, 0);
        g->addWidget(vrlbl22, 1, 1);
        g->addWidget(vrlbl23, 2, 0, 1, 2);
        auto* sizes = new QHBoxLayout;
        sizes->addWidget(vrlbl24);
        sizes->addWidget(edt24);
        sizes->addWidget(vrlbl25);
        sizes->addWidget(edt25);
        sizes->addStretch(1);
        g->addLayout(sizes, 3, 0, 1, 2);
        g->addWidget(btn55, 4, 0);
        g->addWidget(btn54, 4, 1);
        g->setRowStretch(5, 1);
    }

    grp9 = Group(place, "grp9", QStringLiteral("Новый проект"));
    {
        QGridLayout* g = Grid(grp9);
        vrlbl26 = Label(grp9, "vrlbl26", QStringLiteral("Размер (точек.)"));
        edt26 = Field(grp9, "edt26", QStringLiteral("300"), 60);
        edt27 = Field(grp9, "edt27", QStringLiteral("300"), 60);
        pnl3 = ColourSample(grp9, "pnl3", Qt::white);
        btn57 = Button(grp9, "btn57", QStringLiteral("Цвет фона"));
        btn56 = Button(grp9, "btn56", QStringLiteral("OK"));
        btn58 = Button(grp9, "btn58", QStringLiteral("ОТМЕНА"));
        g->addWidget(vrlbl26, 0, 0, 1, 2);
        auto* sizes = new QHBoxLayout;
        sizes->addWidget(Label(grp9, "grp9_x", QStringLiteral("X")));
        sizes->addWidget(edt26);
        sizes->addWidget(Label(grp9, "grp9_y", QStringLiteral("Y")));
        sizes->addWidget(edt27);
        sizes->addStretch(1);
        g->addLayout(sizes, 1, 0, 1, 2);
        auto* colour = new QHBoxLayout;
        colour->addWidget(pnl3);
        colour->addWidget(btn57);
        colour->addStretch(1);
        g->addLayout(colour, 2, 0, 1, 2);
        g->addWidget(btn56, 3, 0);
        g->addWidget(btn58, 3, 1);
        g->setRowStretch(4, 1);
    }

    // Where several groups are shown, the later one of this list lies on top.
    for (QGroupBox* group : {grp1, grp2, grp3, grp5, grp6, grp7, grp8, grp9}) {
        // The groups overlap completely, so each has to paint its own background; otherwise the
        // controls of the group beneath would show through.
        group->setAutoFillBackground(true);
        group->raise();
    }
}

// The panel is a child of img1, not of pnl1, and so floats over the upper left corner of the
// picture and is clipped by the picture area. That makes CreatePanel a precondition. The sliders
// start at 0, in the middle of their ranges, in keeping with the "0%" in the labels.
void TForm1::CreateCorrectionPanel() {
    grp10 = Group(img1, "grp10", QStringLiteral("Коррекция точечного результата"));
    grp10->setAutoFillBackground(true);
    QGridLayout* g = Grid(grp10);
    lbl6 = Label(grp10, "lbl6", QStringLiteral("Яркость 0%"));
    trckbr9 = Slider(grp10, "trckbr9", -200, 200, 0);
    lbl7 = Label(grp10, "lbl7", QStringLiteral("Контрастность 0%"));
    trckbr10 = Slider(grp10, "trckbr10", -100, 100, 0);
    lbl14 = Label(grp10, "lbl14", QStringLiteral("Резкость 0%"));
    trckbr11 = Slider(grp10, "trckbr11", -100, 100, 0);
    btn61 = Button(grp10, "btn61", QStringLiteral("Применить"));
    btn62 = Button(grp10, "btn62", QStringLiteral("Отмена"));
    g->addWidget(lbl6, 0, 0, 1, 2);
    g->addWidget(trckbr9, 1, 0, 1, 2);
    g->addWidget(lbl7, 2, 0, 1, 2);
    g->addWidget(trckbr10, 3, 0, 1, 2);
    g->addWidget(lbl14, 4, 0, 1, 2);
    g->addWidget(trckbr11, 5, 0, 1, 2);
    g->addWidget(btn61, 6, 0);
    g->addWidget(btn62, 6, 1);
    // No layout of img1 sizes the panel, so it gets its geometry here, after its controls, since
    // the size hint is worked out from them. The width is at least 290 pixels: a hint of 250 gives
    // 290, a hint of 320 gives 320.
    grp10->setGeometry(0, 0, std::max(290, grp10->sizeHint().width()), grp10->sizeHint().height());
    // Hidden explicitly, because a child that is not would appear together with the window.
    grp10->hide();
}

// Connects the controls to their handlers, with nearly every handler run through Command. The
// controls have to exist already, and their starting values have to be set, or those values would
// run handlers as if the user had chosen them. Call it once: a second call would add a second set
// of connections, and each click would then run its handler twice.
void TForm1::WireCommands() {
    auto onAction = [this](QAction* action, void (TForm1::*handler)()) {
        // The outer lambda is stored with the connection and lives on after onAction has returned,
        // so it holds the handler by value. Naming the window as the receiver ends the connection
        // when the window is destroyed.
        connect(action, &QAction::triggered, this,
                [this, handler] { Command([&] { (this->*handler)(); }); });
    };
    auto onClick = [this](QAbstractButton* button, void (TForm1::*handler)()) {
        connect(button, &QAbstractButton::clicked, this,
                [this, handler] { Command([&] { (this->*handler)(); }); });
    };
    auto onSelect = [this](QRadioButton* button, void (TForm1::*handler)()) {
        // A change of selection toggles two buttons, the one that loses the mark and the one that
        // gains it; the test lets only the latter run its handler. Unlike clicked, toggled also
        // fires when the program selects a button, and stays silent when the user clicks the one
        // already selected.
        connect(button, &QRadioButton::toggled, this, [this, handler](bool selected) {
            if (selected) Command([&] { (this->*handler)(); });
        });
    };

    onAction(N2, &TForm1::N2Click);
    onAction(N20, &TForm1::N20Click);
    onAction(N43, &TForm1::N43Click);
    onAction(N29, &TForm1::N29Click);
    onAction(Russian1, &TForm1::Russian1Click);
    onAction(English1, &TForm1::English1Click);
    onAction(German1, &TForm1::German1Click);

    // Pictures in and out; the pop-up items run the handlers of the menu items.
    onAction(N10, &TForm1::LoadPicClick);
    onAction(N27, &TForm1::LoadPicClick);
    onAction(N4, &TForm1::N4Click);
    onAction(N12, &TForm1::N12Click);
    onAction(N24, &TForm1::N24Click);
    onAction(N35, &TForm1::N24Click);
    onAction(N25, &TForm1::N25Click);
    onAction(N26, &TForm1::N25Click);
    // The signal comes before the menu is on the screen, so what pm1Popup changes in the items is
    // already in place when the user sees them.
    connect(pm1, &QMenu::aboutToShow, this, [this] { Command([this] { pm1Popup(); }); });
    // The picture area takes the focus, first at start and whenever it is clicked: a
    // text field with the focus would take Ctrl+C and Ctrl+V for its own text, and
    // the picture's copy and paste would never see them.
    img1->setFocusPolicy(Qt::StrongFocus);
    // Geometry, black and white, dots.
    onAction(N13, &TForm1::N13Click);
    onAction(N14, &TForm1::N14Click);
    onAction(N901, &TForm1::N901Click);
    onAction(N90CCW1, &TForm1::N90CCW1Click);
    onAction(N8, &TForm1::N8Click);
    onAction(Apply1, &TForm1::btn4Click);
    onAction(N5, &TForm1::N5Click);
    onAction(N9, &TForm1::N9Click);
    // The dot-correction panel. Slider moves coalesce: while a recompute runs, newer
    // positions replace older ones, and the newest is recomputed next.
    onAction(N44, &TForm1::N44Click);
    onAction(N22, &TForm1::N22Click);
    // Any of the three sliders posts a fresh SliderCorrection(), taken at the moment of the move.
    // The signal also fires when the program sets a slider to a new position, so a reset of the
    // sliders posts as well.
    for (QSlider* slider : {trckbr9, trckbr10, trckbr11})
        connect(slider, &QSlider::valueChanged, this,
                [this] { sliderMoves_.Post(SliderCorrection()); });
    onClick(btn61, &TForm1::btn61Click);
    onClick(btn62, &TForm1::btn62Click);
    // Texture and effect filters.
    onAction(N6, &TForm1::N6Click);
    onAction(N7, &TForm1::N7Click);
    onAction(N11, &TForm1::N11Click);
    onAction(N21, &TForm1::N21Click);
    onAction(N31, &TForm1::N31Click);
    onAction(N41, &TForm1::N41Click);
    onAction(N15, &TForm1::N15Click);
    onAction(N16, &TForm1::N16Click);
    onAction(N18, &TForm1::N18Click);
    onAction(N28, &TForm1::N28Click);
    onAction(N110, &TForm1::N110Click);
    onAction(N46, &TForm1::N46Click);
    onAction(N47, &TForm1::N47Click);
    onAction(N48, &TForm1::N48Click);
    onAction(N49, &TForm1::N49Click);
    onAction(N50, &TForm1::N50Click);
    WireVignette();
    WireElements();
    WireText();
    // Post-processors and the generator. A post-processor is chosen when it is picked
    // in the list, or when a typed name is confirmed (Enter, or leaving the field), not
    // at every keystroke of a name being typed.
    onAction(nc1, &TForm1::nc1Click);
    onAction(GcodePreview1, &TForm1::GcodePreview1Click);
    onClick(btn1, &TForm1::btn1Click);
    onClick(btn34, &TForm1::btn34Click);
    onAction(N23, &TForm1::N23Click);
    // "Typed" since the last choice: keys typed, not the list's completion of them
    // (which puts its text in as the program would, clearing the field's modified flag).
    connect(cbb1->lineEdit(), &QLineEdit::textEdited, this,
            [this] { cbb1->setProperty(kTyped, true); });
    // The user's pick from the list, not a change made by the program. Enter on a typed name that
    // is in the list can raise this signal and editingFinished as well; clearing the mark here
    // keeps the second one from running cbb1Change again.
    connect(cbb1, &QComboBox::textActivated, this, [this] {
        cbb1->setProperty(kTyped, false);
        Command([this] { cbb1Change(); });
    });
    // This signal comes on Enter and also whenever the field loses the focus, typed in or not,
    // hence the test of the mark first.
    connect(cbb1->lineEdit(), &QLineEdit::editingFinished, this, [this] {
        if (!cbb1->property(kTyped).toBool()) return;
        // Cleared before cbb1Change runs: a message box opened there takes the focus away, which
        // can raise editingFinished again, and the choice would be handled twice. The click flag
        // below is likewise reset as it is read, so one departure by mouse does not delay a later
        // choice made with Enter.
        cbb1->setProperty(kTyped, false);
        // Left by a click (on "Редакт..", say): the choice runs once that click is
        // over, so that a message it shows cannot swallow the click.
        if (std::exchange(cbb1LeftByClick_, false))
            RunAfterMouseRelease(this, [this] { Command([this] { cbb1Change(); }); });
        else Command([this] { cbb1Change(); });
    });
    // The list takes the focus for its field, and hands the field its focus events.
    cbb1->installEventFilter(this);
    // Brings the clicks on the power display to eventFilter, which opens the input box.
    vrnm1->installEventFilter(this);

    onSelect(rb1, &TForm1::rb1Click);
    onSelect(rb2, &TForm1::rb2Click);
    onSelect(rb3, &TForm1::rb3Click);
    onSelect(rb4, &TForm1::rb4Click);
    onSelect(rb18, &TForm1::rb4Click);
    // OnUp and OnDown are members that are assigned, not signals that are connected: assigning one
    // again replaces the handler set here instead of adding to it.
    vrspnr1->OnUp = [this] { Command([this] { vrspnr1UpClick(); }); };
    vrspnr1->OnDown = [this] { Command([this] { vrspnr1DownClick(); }); };
    // Only Enter reaches the handler, passed on as the '\r' of a key press. The size being typed
    // is therefore not acted on digit by digit, when "0." on the way to "0.2" would be no usable
    // size.
    connect(edt1, &QLineEdit::returnPressed, this,
            [this] { Command([this] { edt1KeyPress('\r'); }); });
    connect(edt4, &QLineEdit::returnPressed, this,
            [this] { Command([this] { edt4KeyPress('\r'); }); });
    onClick(btn5, &TForm1::btn5Click);
    onClick(btn6, &TForm1::btn6Click);

    connect(vrsldr1, &QSlider::valueChanged, this,
            [this] { Command([this] { vrsldr1Change(); }); });
    // The slider and edt16 both report changes made by the program as well as the user's. If one
    // handler writes to the other control, that control's handler runs too; the round ends because
    // Qt sends neither signal when the value or text stays the same.
    connect(trckbr6, &QSlider::valueChanged, this,
            [this] { Command([this] { trckbr6Change(); }); });
    connect(edt16, &QLineEdit::textChanged, this, [this] { Command([this] { edt16Change(); }); });

    // The picture's mouse handlers and their tools; the eraser, canvas size, crop to
    // size and new project.
    CreateMouseTools();
    // The inner lambda holds the coordinates and the button by reference, and they are gone once
    // this callback returns. This is right only as long as Command runs what it is given before
    // returning; to put a handler off until later, capture by value. The same goes for OnMove and
    // OnRelease.
    img1->OnPress = [this](int x, int y, Qt::MouseButton button) {
        Command([&] { img1MouseDown(x, y, button); });
    };
    img1->OnMove = [this](int x, int y, Qt::MouseButtons buttons) {
        Command([&] { img1MouseMove(x, y, buttons); });
    };
    img1->OnRelease = [this](int x, int y, Qt::MouseButton button,
                             Qt::KeyboardModifiers modifiers) {
        Command([&] { img1MouseUp(x, y, button, modifiers); });
    };
    // popup() takes a position on the screen, not one within the picture area, and returns at once
    // without waiting for a choice; the chosen item then runs through its own triggered signal.
    img1->OnContextMenu = [this](QPoint at) { pm1->popup(at); };
    onAction(N33, &TForm1::N33Click);
    connect(trckbr7, &QSlider::valueChanged, this,
            [this] { Command([this] { trckbr7Change(); }); });
    onClick(btn41, &TForm1::btn41Click);
    onClick(btn40, &TForm1::btn40Click);
    onAction(N39, &TForm1::N39Click);
    onClick(btn55, &TForm1::btn55Click);
    onClick(btn54, &TForm1::btn54Click);
    onAction(N37, &TForm1::N37Click);
    {
        // The two arrays are matched by position: papers[0] is rb7 and runs rb7Click, papers[10]
        // is rb17 and runs rb17Click. A button added to one needs its handler at the same place in
        // the other, and the loop's count raised.
        QRadioButton* papers[] = {rb7, rb8, rb9, rb10, rb11, rb12, rb13, rb14, rb15, rb16, rb17};
        void (TForm1::*presets[])() = {&TForm1::rb7Click,  &TForm1::rb8Click,  &TForm1::rb9Click,
                                       &TForm1::rb10Click, &TForm1::rb11Click, &TForm1::rb12Click,
                                       &TForm1::rb13Click, &TForm1::rb14Click, &TForm1::rb15Click,
                                       &TForm1::rb16Click, &TForm1::rb17Click};
        // Connected by clicked, not by onSelect: a second click on the size already selected runs
        // its handler again, and a selection made by the program runs none.
        for (int i = 0; i < 11; ++i) onClick(papers[i], presets[i]);
    }
    onClick(btn48, &TForm1::btn48Click);
    onClick(btn47, &TForm1::btn47Click);
    onClick(btn46, &TForm1::btn46Click);
    onAction(N42, &TForm1::N42Click);
    onClick(btn57, &TForm1::btn57Click);
    onClick(btn56, &TForm1::btn56Click);
    onClick(btn58, &TForm1::btn58Click);
    // The working picture is looked up at the time of the resize, not now, so whichever picture is
    // current then is the one drawn.
    img1->OnResize = [this] { Command([this] { redraw(Shared.WorkBitmap); }); };

    connect(tmr1, &QTimer::timeout, this, [this] { Command([this] { tmr1Timer(); }); });
}

// Sees the events of the objects it is installed on, among them the central widget, pnl1,
// ToolPlace, cbb1 and vrnm1, before they do. The branches only take note of an event or start a
// command; none of them holds it back. At most one branch runs for an event, so a new case has to
// be placed where no earlier condition takes its events.
bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    // ToolPlace already has its new size when the event arrives. rect() starts at 0, 0 in
    // ToolPlace's own coordinates, which are the ones its children are placed in. A group added in
    // CreateToolGroups has to join this list too, or it would keep the size it was made with.
    if (watched == ToolPlace && event->type() == QEvent::Resize) {
        // The tool groups fill the place they share.
        for (QGroupBox* group : {grp1, grp2, grp3, grp5, grp6, grp7, grp8, grp9})
            group->setGeometry(ToolPlace->rect());
    } else if (watched == cbb1 && event->type() == QEvent::FocusOut) {
        // The filter runs before cbb1 handles the event and passes it to its line edit, so the
        // reason is stored by the time editingFinished asks for it. It is written at each loss of
        // focus: leaving with Tab sets it to false, and the choice then runs without waiting for a
        // mouse release.
        cbb1LeftByClick_ = static_cast<QFocusEvent*>(event)->reason() == Qt::MouseFocusReason;
    } else if (watched == vrnm1 && event->type() == QEvent::MouseButtonRelease &&
               static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        // The power display is clicked: the power input box.
        Command([this] { vrnm1Click(); });
    } else if (event->type() == QEvent::MouseMove &&
               (watched == pnl1 || watched == centralWidget() || watched == ToolPlace)) {
        // Over the bare surface of the panel (the tool place where no tool group shows)
        // or of the window, not over their controls.
        auto* surface = static_cast<QWidget*>(watched);
        auto* move = static_cast<QMouseEvent*>(event);
        // Qt offers a mouse move that a child ignores to the child's parent, so a move over a
        // label can arrive here as well. childAt tells the cases apart: null means the bare
        // surface, ToolPlace its empty part seen from pnl1, and any other widget a control, over
        // which the status line is left as it is.
        QWidget* under = surface->childAt(move->position().toPoint());
        if (!under || under == ToolPlace) Command([this] { ClearStatusLine(); });
    } else if (event->type() == QEvent::MouseButtonRelease &&
               (watched == pnl1 || watched == centralWidget())) {
        Command([this] { FormMouseUp(); });
    }
    // The event goes on to its widget in each case. Returning true for the FocusOut of cbb1, for
    // instance, would keep it from the line edit, and a typed name would no longer be taken when
    // the field is left.
    return QMainWindow::eventFilter(watched, event);
}

}  // namespace pyrolux
