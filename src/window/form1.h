#pragma once
// TForm1: the main window. The picture area img1 on the left, the working-parameter
// panel pnl1 on the right with the tool groups at one place near its bottom, the main
// menu, the picture's pop-up menu and the status bar stat1.
//
// The window assembles; it does not compute. Its handlers carry the names of the
// controls and events they serve and live in one source file per subsystem:
//   form1_layout.cpp   the controls, the menus and their wiring
//   form1_startup.cpp  start-up, shut-down, settings, exit, activation, restore repaint
//   form1_language.cpp the language packs and the menu "Language"
//   form1_view.cpp     the view, the zero point, the work-size fields, resize
//   form1_status.cpp   the status line, the About window and the web links
//   form1_links.cpp    controls that mirror each other (power, angle)
//   form1_pictures.cpp opening, reverting and saving pictures, the clipboard
//   form1_geometry.cpp mirroring, quarter turns, inversion
//   form1_filters.cpp  the filters and Apply
//   form1_vignette.cpp the vignette panel
//   form1_postprocessor.cpp  choosing and editing post-processors, the laser power
//   form1_generator.cpp      the G-code generator and its progress window
//   form1_canvas.cpp   canvas size, crop to a paper size, new project
//   form1_mouse.cpp    the picture's mouse handlers and their tools, panning, the eraser
//   form1_preview.cpp        "Просмотр G-code": a program read back, its running time
//   form1_elements.cpp the element group, the element list and the element folder
//   form1_view.cpp     also the zoom of the view and the menu "Вид"
//   form1_history.cpp  undo and redo: RememberStep before every change of the pictures
//   form1_text.cpp     the angled text and the text along an ellipse, the font dialog
//   form1_script_guard.cpp   script work that may run long: the window kept alive,
//                            the progress window's Cancel, closing the window meanwhile
//
// Every command runs through Command(), the application's general handler: an error
// ends the command where it stands, its message is shown in a message box, and the
// program goes on.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QMainWindow>

#include "core/settings.h"
#include "filters/dot_correction.h"
#include "filters/vignette.h"
#include "gcode/generator.h"
#include "gcode/machine_model.h"
#include "image/view_zoom.h"
#include "tools/angled_text_tool.h"
#include "tools/crop_frame_tool.h"
#include "tools/element_tool.h"
#include "tools/ellipse_text_tool.h"
#include "tools/eraser_tool.h"
#include "tools/history.h"
#include "tools/overlay_tool.h"
#include "tools/tool_box.h"
#include "window/latest_value.h"
#include "window/shared_state.h"
#include "window/web_links.h"

class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLCDNumber;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QSlider;
class QTimer;

namespace pyrolux {

class TClock;
class TForm1;
class ScriptControlHost;
struct TScriptModule;
class TDialogs;
class TForm3;
class TForm4;
class TIniFile;
class TPictureArea;
class TScrollText;
class TSpinner;
class TStatusLine;

// What the window talks to outside itself; tests put scripted versions in.
struct TFormEnvironment {
    TDialogs& Dialogs;
    TClock& Clock;
    TUrlOpener& UrlOpener;
};

// One of the window's own texts, in Russian and in English (TForm1::Text picks one).
struct TText {
    const char* Russian;
    const char* English;
};

// The window's side of post-processor code that may run long: a generation, or the
// top-level code of a script being chosen. While a guard lives no other command runs,
// the engine's host hook keeps the window alive even inside one long script call, and
// the progress window's Cancel (or closing the main window) interrupts the script,
// which then ends its operation with GenerationCancelled. Finish (or the destructor)
// undoes all of it, however the work ended (form1_script_guard.cpp).
class TScriptGuard {
public:
    explicit TScriptGuard(TForm1& form);
    ~TScriptGuard();
    TScriptGuard(const TScriptGuard&) = delete;
    TScriptGuard& operator=(const TScriptGuard&) = delete;

    // Disables the main window's controls until the work ends (the progress window is
    // a window of its own and stays usable). Until they are disabled, the window's
    // pending events are processed without the user's input, which waits.
    void DisableWindow();
    // Disables the window and shows the progress window with Cancel, its bar running
    // over `maximum` steps (0: a busy bar), its label reading `caption` (UTF-8) if given.
    void ShowProgress(int maximum, const std::string& caption = {});
    // Shows a busy progress window once the work has run `delayMs`: work that ends
    // sooner leaves the window exactly as it was. A ShowProgress meanwhile takes its
    // place.
    void ShowProgressAfter(std::uint64_t delayMs, const std::string& caption);
    // Hides the progress window (a dialog is about to ask something); no late progress
    // window appears after this.
    void HideProgress();
    // Closing the main window during the work asks this first; without a question it
    // stops the work at once.
    void AskBeforeClosing(const std::string& question);

    // Stops the work at its next look; a script call that runs stops too.
    void Cancel();
    bool Cancelled() const;
    // Processes the window's pending events now.
    void Pump();
    // The main window was asked to close (TForm1::closeEvent).
    void CloseRequested();
    // Whether the window closes once the work has ended.
    bool Closing() const;
    // Ends the guard early, so that the work's outcome is shown with the window back.
    void Finish();

private:
    // Called by the engine every few thousand instructions, also inside one call.
    void HostHook();

    struct TState;
    std::unique_ptr<TState> state_;
};

class TForm1 final : public QMainWindow {
public:
    // Builds the window and runs the start-up sequence (FormCreate).
    explicit TForm1(TFormEnvironment environment);
    ~TForm1() override;

    // The application's general handler: runs the command, and shows the message of
    // an error that ends it in a message box.
    template <typename F>
    void Command(F&& command) {
        // While scripts run, the window only repaints and offers its Cancel: no command
        // may change the pictures, the settings or the script module under them.
        if (scriptGuard_) return;
        try {
            command();
        } catch (const std::exception& error) {
            ShowError(error);
        }
    }

    // ---- start-up and shut-down (form1_startup.cpp) ----
    void FormCreate();
    void FormDestroy();
    void N2Click();  // "Выход"
    void FormActivate();
    void AppActivate();
    void tmr1Timer();
    void LoadLanguage();
    void Russian1Click();  // "Russian": the built-in texts at the next start
    void English1Click();  // "English": lang/eng.ini at the next start
    void German1Click();   // "German": lang/ger.ini at the next start
    // The mark on the menu item of a language code (none for another code), and the
    // choice stored with its mark.
    void MarkLanguage(const std::string& code);
    void ChooseLanguageMarked(const char* code);
    // Every key LoadLanguage reads from a language pack, each once.
    static std::vector<std::string> LanguageKeys();
    // The window's own additions (no pack key names them: the view menu, undo, Apply,
    // the G-code preview, the further filters) in English once a pack is loaded.
    void ShowOwnTextsInEnglish();

    // ---- the view (form1_view.cpp) ----
    // Composes the view of the bitmap in ViewBitmap and shows it.
    void redraw(const TBitmap& bitmap);
    // Shows ViewBitmap as it is now, in one copy (the mouse tools draw their previews
    // on it after a redraw, then show it).
    void ShowViewBitmap();
    void rb1Click();
    void rb2Click();
    void rb3Click();
    void rb4Click();
    void vrspnr1UpClick();
    void vrspnr1DownClick();
    void edt1KeyPress(char key);
    void edt4KeyPress(char key);
    void btn5Click();
    void btn6Click();
    void FormCanResize();

    // ---- the zoom of the view (form1_view.cpp) ----
    void ViewFitClick();       // "По размеру окна" (Ctrl+0)
    void ViewOneToOneClick();  // "Один к одному" (Ctrl+1)
    void ViewZoomInClick();    // "Крупнее" (Ctrl++)
    void ViewZoomOutClick();   // "Мельче" (Ctrl+-)
    // The wheel over the picture: with Ctrl one step in (deltaY > 0) or out, about the
    // view point (x, y); without it the view scrolls, up and down (with Shift, or a
    // sideways wheel, left and right).
    void img1MouseWheel(int x, int y, int deltaY, int deltaX, Qt::KeyboardModifiers modifiers);
    // Where the view shows the work picture: the view offsets and the zoom.
    TViewPlacement ViewPlacement() const;
    TZoom ViewZoom() const { return viewZoom_; }
    bool ViewFits() const { return viewFit_; }
    // Composes the view of the work picture again when only the view changed (a pan,
    // a tool's preview): below one to one from the zoomed copy kept since the last
    // redraw.
    void RedrawUnchanged();
    // The zoom mode chosen last, for the next picture: fitted, or the zoom.
    void ApplyZoomMode();
    QMenu* View1;  // "Вид"
    QAction* ViewFit1;
    QAction* ViewOneToOne1;
    QAction* ViewZoomIn1;
    QAction* ViewZoomOut1;

    // ---- undo and redo (form1_history.cpp) ----
    // Every command that changes SourceBitmap or WorkBitmap calls this once, before its
    // change: the pictures, the size fields and the accessors as they are now become
    // one step of the history, named for the status line.
    void RememberStep(const char* name);
    void UndoClick();  // "Отменить" (Ctrl+Z)
    void RedoClick();  // "Повторить" (Ctrl+Y, Ctrl+Shift+Z)
    THistory History;
    QAction* Undo1;
    QAction* Redo1;

    // ---- status line, About and web links (form1_status.cpp) ----
    void ClearStatusLine();
    void N20Click();  // "О Программе"
    void N43Click();  // the web site
    void N29Click();  // "Проверить обновление"
    // Opens the folder in the desktop's file browser; where the desktop has none, a
    // message with the folder's path says so (the web links stay silent).
    void OpenFolder(const std::filesystem::path& folder);

    // ---- mirrored controls (form1_links.cpp) ----
    void vrsldr1Change();
    void trckbr6Change();
    void edt16Change();

    // ---- pictures in and out (form1_pictures.cpp) ----
    void LoadPicClick();  // "Загрузить изображение", "Загрузить из файла"
    // The same for a file already known (the program's command line): no dialog asks.
    void OpenPictureFile(const std::filesystem::path& file);
    // Reads CurrentPictureFile into SourceBitmap and the work-size fields.
    void LoadPicFile();
    void N4Click();   // "Вернуть оригинал"
    void N12Click();  // "Сохранить изображение (*.bmp)"
    void N24Click();  // "Скопировать в буфер", "Скопировать"
    void N25Click();  // "Вставить из буфера", "Вставить"
    void pm1Popup();  // the picture's pop-up menu opens

    // ---- geometry (form1_geometry.cpp) ----
    void N13Click();      // "Отразить по горизонтали"
    void N14Click();      // "Отразить по вертикали"
    void N901Click();     // "Повернуть на 90 град. CW"
    void N90CCW1Click();  // "Повернуть на 90 град. CCW"
    void btn21Click();    // the anticlockwise quarter turn itself
    void N8Click();       // "Инвертировать"

    // ---- filters and Apply (form1_filters.cpp) ----
    void btn2Click();  // black and white
    void btn3Click();  // Floyd-Steinberg dots
    void btn4Click();  // Apply: the work picture becomes the source picture
    void N5Click();    // "Точечный Floyd-Steinberg"
    void N9Click();    // "Черно-белое"
    // The dot-correction panel grp10.
    void N44Click();       // "Точками с коррекцией": the panel in dots
    void N22Click();       // "Оттенки серого": the panel in grey shades
    void trckbr9Change();  // any of its three sliders: the recompute
    void btn61Click();     // "Применить": the preview stays
    void btn62Click();     // "Отмена": the source picture again
    // Texture and effect filters.
    void N6Click();    // "Точечный мутно"
    void N7Click();    // "Точечный разброс"
    void N11Click();   // "Крестик 1"
    void N21Click();   // "Крестик 2"
    void N31Click();   // "Крестик 3"
    void N41Click();   // "Крестик 4"
    void N15Click();   // "Слабый разброс"
    void N16Click();   // "Мутное стекло"
    void N18Click();   // "Мозайка"
    void N28Click();   // "Точечная картина"
    void N110Click();  // "Найти границы"
    // "Ещё фильтры": other error-diffusion kernels, after the gamma step.
    void N46Click();  // "Точечный Atkinson"
    void N47Click();  // "Точечный Jarvis-Judice-Ninke"
    void N48Click();  // "Точечный Stucki"
    void N49Click();  // "Точечный Sierra"
    void N50Click();  // "Гамма перед точками..."
    // The gamma that "Ещё фильтры" applies before the dots (1: none).
    double DotGamma = 1;

    // ---- the vignette (form1_vignette.cpp) ----
    void N30Click();  // "Виньетка"
    void rb5Click();  // "Прямоугольник "
    void rb6Click();  // "Элипс"
    void trckbr4Change();
    void trckbr5Change();
    void btn35Click();  // "Применить"
    void btn39Click();  // "X"
    // Runs now the recompute of a slider move that is still waiting, if any.
    void VignetteFlush();

    // The picture file last confirmed in the open dialog; empty until then. Opening
    // and reverting read it.
    std::filesystem::path CurrentPictureFile;

    // ---- post-processors (form1_postprocessor.cpp) ----
    void cbb1Change();  // a post-processor chosen in the list or typed into it
    void btn34Click();  // "Редакт.."
    void N23Click();    // "Открыть папку с постпроцессорами"
    void vrnm1Click();  // the laser power input box
    // The script host of the post-processors: one module at a time, made on first use.
    ScriptControlHost& PostprocessorHost();

    // ---- the generator (form1_generator.cpp) ----
    void btn1Click();  // "Вычислить G-Code и сохранить в файл."
    void nc1Click();   // "Создать и сохранить gcode(*.nc)"
    // Scripts are running (a generation, or the code of a post-processor being
    // chosen): no other command runs.
    bool Generating() const { return scriptGuard_ != nullptr; }

    // ---- canvas size, crop to size, new project (form1_canvas.cpp) ----
    void N39Click();    // "Размер холста "
    void btn55Click();  // the canvas size "ОК"
    void btn54Click();  // the canvas group's close
    void N37Click();    // "Обрезать в размер"
    void rb7Click();    // the paper sizes "А0" ... "А10"
    void rb8Click();
    void rb9Click();
    void rb10Click();
    void rb11Click();
    void rb12Click();
    void rb13Click();
    void rb14Click();
    void rb15Click();
    void rb16Click();
    void rb17Click();
    void btn48Click();  // swap the crop's X and Y
    void btn47Click();  // the crop group's "ОК" and "X": close, cut nothing
    void btn46Click();
    void N42Click();    // "Создать новый проект"
    void btn57Click();  // "Цвет фона"
    void btn56Click();  // the new project's "OK"
    void btn58Click();  // "ОТМЕНА"

    // ---- the picture's mouse handlers and the eraser (form1_mouse.cpp) ----
    void img1MouseDown(int x, int y, Qt::MouseButton button);
    void img1MouseMove(int x, int y, Qt::MouseButtons buttons);
    void img1MouseUp(int x, int y, Qt::MouseButton button, Qt::KeyboardModifiers modifiers = {});
    // A button released over the window's own surface, outside its controls.
    void FormMouseUp();
    void N33Click();       // "Ластик"
    void trckbr7Change();  // the eraser radius
    void btn41Click();     // the eraser's "Применить"
    void btn40Click();     // the eraser's "X"
    // The tools that the mouse handlers run while their flags are on; tests may put
    // other tools in their place.
    TToolSet MouseTools;

    // ---- G-code read back (form1_preview.cpp) ----
    void GcodePreview1Click();  // "Просмотр G-code"
    // ---- the element group (form1_elements.cpp) ----
    void N38Click();    // "Вставить элемент"
    void cbb2Change();  // an element picked in the list
    void btn59Click();  // "ИЗ ФАЙЛА"
    void btn60Click();  // "Цвет": the key colour
    void btn50Click();  // "S": the element to the width in edt21
    void chk8Click();   // "Вписать в размеры проекта(рамка)" clicked
    void btn51Click();  // the quarter turn
    void btn53Click();  // the listed element afresh, turned by the angle in edt23
    void btn49Click();  // "ОК"
    void btn52Click();  // "Х"
    void N40Click();    // "Открыть папку с элементами"
    // The key colour of pnl4, under which element pixels let the picture show.
    TColor ElementKeyColour() const;
    // ---- the angled text and the text along an ellipse (form1_text.cpp) ----
    void N32Click();       // "Текст под углом"
    void btn36Click();     // the angled text's "Шрифт"
    void btn37Click();     // its "Применить"
    void btn38Click();     // its "X"
    void N36Click();       // "Текст вдоль эллипса"
    void edt17Change();    // the margin field
    void trckbr8Change();  // the margin slider
    void vrspnr2UpClick();
    void vrspnr2DownClick();
    void btn43Click();  // the ellipse text's "Шрифт"
    void btn44Click();  // its "X"
    void btn45Click();  // its "Применить"
    // The ellipse text's preview, drawn on every change of its controls.
    void DrawTextOnEllipse();
    // The font of the font dialog dlgFont1, which both text tools write in.
    QFont dlgFont1;

    TSharedState Shared;
    TFormEnvironment Environment;
    TWebLinks WebLinks;
    std::string PreferredEditor;
    // The threads a generation shares its rows among ("jobs" in the settings file's
    // "Script" section; one per core unless set).
    int GenerationJobs = 1;

    TForm3* Form3 = nullptr;
    TForm4* Form4 = nullptr;

    // Menus and their items.
    QMenu* File1;
    QAction* N10;
    QAction* N12;
    QAction* nc1;
    QAction* GcodePreview1;
    QAction* N23;
    QAction* N40;
    QAction* N42;
    QAction* N2;
    QMenu* N17;
    QAction* N24;
    QAction* N25;
    QAction* N13;
    QAction* N14;
    QAction* N901;
    QAction* N90CCW1;
    QAction* N8;
    QAction* Apply1;  // "Применить" (Ctrl+Enter): btn4Click
    QMenu* N3;
    QMenu* N34;
    QAction* N5;
    QAction* N44;
    QAction* N6;
    QAction* N7;
    QAction* N11;
    QAction* N21;
    QAction* N31;
    QAction* N41;
    QAction* N15;
    QAction* N16;
    QAction* N18;
    QAction* N9;
    QAction* N28;
    QAction* N22;
    QAction* N110;
    QMenu* N45;  // "Ещё фильтры"
    QAction* N46;
    QAction* N47;
    QAction* N48;
    QAction* N49;
    QAction* N50;
    QAction* N4;
    QAction* N30;
    QAction* N32;
    QAction* N36;
    QAction* N37;
    QAction* N39;
    QAction* N38;
    QAction* N33;
    QMenu* N19;
    QAction* N20;
    QAction* N43;
    QAction* N29;
    QMenu* Language1;
    QAction* Russian1;
    QAction* English1;
    QAction* German1;
    // The picture's pop-up menu: "Скопировать", "Вставить", "Загрузить из файла".
    QMenu* pm1;
    QAction* N35;
    QAction* N26;
    QAction* N27;

    TPictureArea* img1;
    TStatusLine* stat1;
    QTimer* tmr1;

    // The working-parameter panel.
    QFrame* pnl1;
    QLabel* vrlbl2;
    QLabel* vrlbl3;
    QLineEdit* edt5;
    QLineEdit* edt6;
    QLabel* lbl4;
    QLineEdit* edt2;
    QLineEdit* edt3;
    QPushButton* btn5;
    QPushButton* btn6;
    QLabel* lbl2;
    QLabel* lbl3;
    QLabel* vrlbl6;
    QLineEdit* edt1;
    QLabel* lbl1;
    TSpinner* vrspnr1;
    QLineEdit* edt4;
    QLabel* lbl8;
    QLabel* vrlbl4;
    QLineEdit* edt7;
    QLabel* vrlbl5;
    QLineEdit* edt8;
    QLabel* lbl18;
    QLabel* vrlbl1;
    QLCDNumber* vrnm1;
    QSlider* vrsldr1;
    QCheckBox* chk2;
    QLabel* vrlbl7;
    QLineEdit* edt14;
    QFrame* pnl2;
    QLabel* lbl16;
    QLabel* lbl17;
    QRadioButton* rb1;
    QRadioButton* rb2;
    QRadioButton* rb3;
    QRadioButton* rb4;
    QRadioButton* rb18;
    QLabel* lbl13;
    QComboBox* cbb1;
    QPushButton* btn34;
    TScrollText* vrscrltxt1;
    QPushButton* btn1;

    // Tool groups, all at one place of the panel; hidden at start.
    QWidget* ToolPlace;
    QGroupBox* grp1;  // vignette
    QLabel* vrlbl9;
    QSlider* trckbr4;
    QLabel* vrlbl8;
    QSlider* trckbr5;
    QRadioButton* rb5;
    QRadioButton* rb6;
    QPushButton* btn35;
    QPushButton* btn39;
    QGroupBox* grp2;  // angled text
    QLineEdit* edt15;
    QLabel* vrlbl10;
    QSlider* trckbr6;
    QLineEdit* edt16;
    QCheckBox* chk3;
    QCheckBox* chk4;
    QPushButton* btn36;
    QPushButton* btn37;
    QPushButton* btn38;
    QGroupBox* grp3;  // eraser
    QLabel* vrlbl11;
    QSlider* trckbr7;
    QCheckBox* chk9;
    QPushButton* btn41;
    QPushButton* btn40;
    QGroupBox* grp5;  // text along an ellipse
    QLineEdit* edt18;
    QLabel* vrlbl12;
    QSlider* trckbr8;
    QLineEdit* edt17;
    QLabel* vrlbl13;
    TSpinner* vrspnr2;
    QCheckBox* chk5;
    QCheckBox* chk6;
    QPushButton* btn43;
    QPushButton* btn45;
    QPushButton* btn44;
    QGroupBox* grp6;  // crop to size
    QLineEdit* edt19;
    QLineEdit* edt20;
    QRadioButton* rb7;   // "А0"
    QRadioButton* rb8;   // "А1"
    QRadioButton* rb9;   // "А2"
    QRadioButton* rb10;  // "А3"
    QRadioButton* rb11;  // "А4"
    QRadioButton* rb12;  // "А5"
    QRadioButton* rb13;  // "А6"
    QRadioButton* rb14;  // "А7"
    QRadioButton* rb15;  // "А8"
    QRadioButton* rb16;  // "А9"
    QRadioButton* rb17;  // "А10"
    QPushButton* btn48;
    QPushButton* btn47;
    QPushButton* btn46;
    QGroupBox* grp7;  // element
    QLabel* img3;
    QComboBox* cbb2;
    QCheckBox* chk7;
    QCheckBox* chk8;
    QLineEdit* edt21;
    QLineEdit* edt22;
    QPushButton* btn50;
    QLabel* vrlbl19;
    QPushButton* btn51;
    QLabel* vrlbl18;
    QLineEdit* edt23;
    QPushButton* btn53;
    QPushButton* btn59;
    QPushButton* btn60;
    QFrame* pnl4;
    QPushButton* btn49;
    QPushButton* btn52;
    QGroupBox* grp8;  // canvas size
    QLabel* vrlbl20;
    QLabel* vrlbl21;
    QLabel* vrlbl22;
    QLabel* vrlbl23;
    QLabel* vrlbl24;
    QLabel* vrlbl25;
    QLineEdit* edt24;
    QLineEdit* edt25;
    QPushButton* btn55;
    QPushButton* btn54;
    QGroupBox* grp9;  // new project
    QLabel* vrlbl26;
    QLineEdit* edt26;
    QLineEdit* edt27;
    QFrame* pnl3;
    QPushButton* btn57;
    QPushButton* btn56;
    QPushButton* btn58;
    // The dot-correction panel, over the top-left corner of the picture area.
    QGroupBox* grp10;
    QLabel* lbl6;
    QSlider* trckbr9;
    QLabel* lbl7;
    QSlider* trckbr10;
    QLabel* lbl14;
    QSlider* trckbr11;
    QPushButton* btn61;
    QPushButton* btn62;

protected:
    void changeEvent(QEvent* event) override;
    // Closing the window while a generation runs asks whether to stop it.
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // form1_pictures.cpp: the open command for `given`, or for the file the dialog asks
    // for when none is given.
    void OpenPicture(const std::optional<std::filesystem::path>& given);
    // form1_layout.cpp
    void CreateMenus();
    void CreatePanel();
    void CreateToolGroups();
    void CreateCorrectionPanel();
    void WireCommands();
    // form1_startup.cpp
    void RegisterProgramFont();
    void UnregisterProgramFont();
    void SetSegoeFonts();
    void FillFolderLists();
    void CreatePictures();
    void ReadSettings();
    void ApplyWindowPlacement(const TStoredSettings& settings);
    TStoredSettings CollectSettings(const TIniFile& stored) const;
    void WriteSettings();
    void ReadZeroPoint(const TIniFile& ini);
    void WriteZeroPoint(TIniFile& ini) const;
    void DisableCommandsAtStart();
    // form1_view.cpp
    void ZeroPointClick();
    void RefreshWorkSizeFromDotSize();
    void ScaleToMillimetres(QLineEdit* target, bool byWidth);
    // form1_view.cpp: the zoom
    void CreateViewCommands();
    void ReadViewSettings(const TIniFile& ini);
    void WriteViewSettings(TIniFile& ini) const;
    void SetZoom(TViewPlacement placement);
    void ShowZoom();
    TZoom viewZoom_;
    bool viewFit_ = false;
    TZoomedPicture zoomedView_;
    // form1_history.cpp
    void CreateHistoryCommands();
    void ReadHistorySettings(const TIniFile& ini);
    void WriteHistorySettings(TIniFile& ini) const;
    TPictureState CaptureState() const;
    TPictureState TakeState();
    void PutState(TPictureState& state);
    void ShowHistoryCommands();
    void SettleWaitingRecomputes();
    // form1_pictures.cpp
    // The work-size fields for a picture of the given size: pixels, and millimetres at
    // the dot size.
    void ShowPictureSize(int width, int height, long double dotSize);
    void LimitVignetteSliders();
    // Attaches the accessor to the picture; a picture less than two rows high leaves it
    // unattached (its users attach it again before use and report that themselves).
    void AttachPixels(TQuickPixels& pixels, TBitmap& bitmap);
    // form1_geometry.cpp
    void CommitGeometry();
    // form1_filters.cpp
    // The filter's result in the work picture becomes the source picture too.
    void CommitWork();
    // The recompute of the dot-correction panel for these slider values.
    void RecomputeDotCorrection(const TToneCorrection& correction);
    void ShowCorrectionLabels(const TToneCorrection& correction);
    TToneCorrection SliderCorrection() const;
    // form1_canvas.cpp
    void CropPreset(int paper);
    // form1_mouse.cpp
    void CreateMouseTools();
    TToolFlags ToolFlags() const;
    TSize CropFrameDots() const;
    void CropCut(TSize dots);
    std::unique_ptr<TAngledTextTool> angledTextTool_;
    std::unique_ptr<TEraserTool> eraserTool_;
    std::unique_ptr<TCropFrameTool> cropFrameTool_;
    std::unique_ptr<TElementTool> elementTool_;
    // form1_elements.cpp
    void WireElements();
    // The one place where the element list is built.
    void FillElementList();
    void TakeElement(const TBitmap& loaded);
    void ShowElementSize(long double dotSize);
    // form1_text.cpp
    void WireText();
    TAngledTextSettings AngledTextSettings() const;
    TEllipseTextSettings EllipseTextSettings() const;
    // form1_vignette.cpp
    void WireVignette();
    void VignetteRecompute();
    void VignetteLabels(bool width, bool radius);
    // A slider moved while the panel is open: the newest position is recomputed once
    // the events that arrived meanwhile have been handled.
    void VignettePost();
    // form1_generator.cpp
    // The window's own texts in English once a language pack is loaded.
    bool EnglishTexts() const;
    const char* Text(const TText& text) const {
        return EnglishTexts() ? text.English : text.Russian;
    }
    // Checks the numbers the job hands on, before anything is loaded or asked.
    void CheckJobNumbers() const;
    // A colour work picture: asks once whether to make dots of it first; false when
    // the user cancels. The picture kept in colour on the user's word is not asked
    // about again.
    bool ConfirmColourPicture();
    std::optional<std::uint64_t> colourKeptPicture_;
    void ShowSummary(const GenerationResult& result, const GcodeJob& job, bool english);
    // form1_preview.cpp
    // The program just written, read back with the figures of the post-processor that
    // wrote it: nothing when it is no program the machine model follows (or the
    // reading was cancelled). An error in the post-processor's figures is raised.
    std::optional<GcodePreview> ReadBackProgram(const std::filesystem::path& file, double dotSize);
    // The preview window of a program, beside the main window.
    void ShowGcodePreview(const std::filesystem::path& file, const GcodePreview& preview,
                          double dotSize);

    void ShowError(const std::exception& error);

    // The post-processor list's field was left by a click: the choice waits for the
    // click to end (form1_layout.cpp).
    bool cbb1LeftByClick_ = false;
    int programFontId_ = -1;
    // The dot-correction recompute keeps its rasters between slider moves; the slider
    // positions of a drag coalesce, the newest always shown.
    TDotCorrection dotCorrection_;
    TLatestValue<TToneCorrection> sliderMoves_{[this](const TToneCorrection& correction) {
        Command([&] { RecomputeDotCorrection(correction); });
    }};
    bool restoreHookInstalled_ = false;
    bool appActivationRedraws_ = false;
    // The script engine and the host around it (form1_postprocessor.cpp).
    std::shared_ptr<TScriptModule> scriptModule_;
    // The vignette's shape and scratch pictures from one recompute to the next, whether
    // its panel is open, and the timer of a slider's waiting recompute.
    TVignetteState vignetteState_{Shared.VignetteScratch1, Shared.VignetteScratch2,
                                  Shared.VignetteScratch3, Shared.VignetteScratch4};
    bool vignetteOpen_ = false;
    QTimer* vignetteTimer_ = nullptr;
    // The script work that runs now, if any (form1_script_guard.cpp).
    friend class TScriptGuard;
    TScriptGuard* scriptGuard_ = nullptr;
};

}  // namespace pyrolux
