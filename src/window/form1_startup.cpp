// Start-up and shut-down of the main window, its settings, the exit command, the
// activation redraws and the repaint after the window is restored.

#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFile>
#include <QFontDatabase>
#include <QGroupBox>
#include <QLCDNumber>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QSlider>
#include <QTimer>
#include <QWindowStateChangeEvent>

#include "core/error.h"
#include "core/inifile.h"
#include "core/numbers.h"
#include "core/program_folder.h"
#include "core/settings.h"
#include "core/text_encoding.h"
#include "core/user_folders.h"
#include "gcode/script_host.h"
#include "image/bmp.h"
#include "image/canvas.h"
#include "image/view.h"
#include "window/dialogs.h"
#include "window/form1.h"
#include "window/form3.h"
#include "window/form4.h"
#include "window/picture_area.h"
#include "window/scroll_text.h"
#include "window/status_line.h"

// The start picture is compiled into the program; a static library needs its
// resources initialised by name, outside any namespace.
static void InitialiseWindowResources() { Q_INIT_RESOURCE(window); }

namespace pyrolux {
namespace {

constexpr const char* kSegoe = "Segoe UI Light";
constexpr const char* kFontFile = "fonts/10397.ttf";
constexpr const char* kExitQuestion = "Действительно хотите закрыть программу ?";

void SetFamily(QWidget* widget, const QString& family) {
    QFont font = widget->font();
    font.setFamily(family);
    widget->setFont(font);
}

void SetListNames(QComboBox* list, const TResourceFolders& folders) {
    list->clear();
    for (const std::string& name : ResourceListNames(folders))
        list->addItem(QString::fromStdString(name));
}

constexpr const char* kZeroSection = "Zero";
constexpr const char* kZeroKey = "point";

// The zero-point buttons under the names the settings file keeps them by.
constexpr std::array<std::pair<const char*, QRadioButton * TForm1::*>, 5> kZeroPointButtons = {{
    {"bottom-left", &TForm1::rb1},
    {"top-left", &TForm1::rb2},
    {"bottom-right", &TForm1::rb3},
    {"top-right", &TForm1::rb4},
    {"centre", &TForm1::rb18},
}};

// A number field's value rounded to the nearest integer (halves to even), or nothing
// when the field holds no number.
std::optional<int> RoundedFieldValue(const QLineEdit* field) {
    try {
        long double value = StrToFloatExt(field->text().toStdString());
        if (value < -2147483648.0L || value > 2147483647.0L) return std::nullopt;
        return static_cast<int>(RoundHalfEven(value));
    } catch (const Error&) {
        return std::nullopt;
    }
}

}  // namespace

TForm1::TForm1(TFormEnvironment environment) : Environment(environment) {
    setObjectName("Form1");
    CreateMenus();
    CreatePanel();
    CreateToolGroups();
    CreateCorrectionPanel();
    WireCommands();
    CreateViewCommands();
    CreateHistoryCommands();
    connect(qApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) {
                if (state == Qt::ApplicationActive && appActivationRedraws_)
                    Command([this] { AppActivate(); });
            });
    Command([this] { FormCreate(); });
    Form3 = new TForm3(this, WebLinks, Environment.UrlOpener);
    Form4 = new TForm4(this);
    Form4->SetClock(&Environment.Clock);
}

TForm1::~TForm1() = default;

void TForm1::ShowError(const std::exception& error) {
    // Script errors carry the script's own text: control characters are shown, not
    // obeyed, and a NUL cuts nothing short.
    Environment.Dialogs.ShowMessage(VisibleText(ErrorText(error), TLineBreaks::Kept),
                                    TMessageKind::Error);
}

void TForm1::FormCreate() {
    RegisterProgramFont();
    SetSegoeFonts();
    FillFolderLists();
    setWindowTitle(QStringLiteral("Pyrolux 2020"));
    CreatePictures();
    ReadSettings();
    LoadLanguage();
    DisableCommandsAtStart();
    restoreHookInstalled_ = true;
    for (QGroupBox* group : {grp1, grp2, grp3, grp5, grp6, grp7, grp8, grp9}) group->hide();
    Shared.VignetteRectangular = true;
    // Qt paints every widget through a back buffer, so the window is double-buffered
    // already.
    appActivationRedraws_ = true;
}

void TForm1::FormDestroy() {
    UnregisterProgramFont();
    WriteSettings();
    restoreHookInstalled_ = false;
    FreePictures(Shared);
}

void TForm1::RegisterProgramFont() {
    // Qt tells its windows of the new font itself, so no notice needs to go out.
    QString path = QString::fromStdString((ProgramFolder() / kFontFile).string());
    programFontId_ = QFontDatabase::addApplicationFont(path);
    if (programFontId_ < 0) return;
    QStringList families = QFontDatabase::applicationFontFamilies(programFontId_);
    // The face the panel asks for is the program's own font file.
    if (!families.isEmpty()) QFont::insertSubstitution(kSegoe, families.front());
}

void TForm1::UnregisterProgramFont() {
    if (programFontId_ < 0) return;
    QFontDatabase::removeApplicationFont(programFontId_);
    QFont::removeSubstitutions(kSegoe);
    programFontId_ = -1;
}

void TForm1::SetSegoeFonts() {
    TFont menuFont;
    menuFont.Font = QFont(kSegoe);
    menuFont.SetHeight(20);
    QApplication::setFont(menuFont.Font, "QMenuBar");
    QApplication::setFont(menuFont.Font, "QMenu");
    menuBar()->setFont(menuFont.Font);
    for (QMenu* menu : menuBar()->findChildren<QMenu*>()) menu->setFont(menuFont.Font);

    const QString segoe(kSegoe);
    SetFamily(pnl1, segoe);
    for (int i = 1; i <= 25; ++i)
        if (auto* label = findChild<QLabel*>(QStringLiteral("vrlbl%1").arg(i)))
            SetFamily(label, segoe);
    SetFamily(chk2, segoe);
    SetFamily(vrscrltxt1, segoe);
    SetFamily(stat1, segoe);
}

void TForm1::FillFolderLists() {
    // Filling the lists is not a choice of the user: no change handler runs.
    QSignalBlocker post(cbb1);
    QSignalBlocker elements(cbb2);
    QString elementPrompt = cbb2->currentText();
    SetListNames(cbb1, PostprocessorFolders());
    FillElementList();
    cbb2->setEditText(elementPrompt);
}

void TForm1::CreatePictures() {
    InitialiseWindowResources();
    try {
        QFile logo(QStringLiteral(":/LOGO2"));
        if (logo.open(QIODevice::ReadOnly)) {
            QByteArray bytes = logo.readAll();
            Shared.SourceBitmap =
                ReadBmp(std::span(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                                  static_cast<std::size_t>(bytes.size())));
            Shared.SourceBitmap.SetPixelFormat(TPixelFormat::pf32bit);
        }
    } catch (const std::exception&) {
        // A start picture that cannot be read leaves the pictures empty.
        Shared.SourceBitmap = TBitmap{};
    }
    Shared.WorkBitmap = Shared.SourceBitmap;
    CreateAccessors(Shared);
}

void TForm1::ReadSettings() {
    TIniFile ini(SettingsFilePath());
    const TStoredSettings s = ReadStoredSettings(ini);
    // Each control is set in the order of the settings table; a control whose value
    // changes runs its change handler, as it does later.
    edt1->setText(QString::fromStdString(s.DotSize));
    edt4->setText(QString::fromStdString(s.Dpi));
    edt7->setText(QString::fromStdString(s.BurnTime));
    // A power that is not an integer is reported, and the default takes its place, so
    // that the start-up still finishes.
    if (s.LaserPowerError) Environment.Dialogs.ShowMessage(*s.LaserPowerError, TMessageKind::Error);
    vrnm1->display(std::clamp(s.LaserPower, 0, 65535));
    vrsldr1->setValue(s.LaserPower);
    edt8->setText(QString::fromStdString(s.Feedrate));
    {
        // The stored name is only shown: choosing it would run the script.
        QSignalBlocker quiet(cbb1);
        cbb1->setEditText(QString::fromStdString(s.PostProcessor));
    }
    vrscrltxt1->SetCaption(QString::fromStdString(VisibleText(s.Description)));
    chk2->setChecked(s.ContourCut);
    edt14->setText(QString::fromStdString(s.Passes));
    ApplyWindowPlacement(s);
    chk3->setChecked(s.TextOutline);
    chk4->setChecked(s.TextInverted);
    edt15->setText(QString::fromStdString(s.Text));
    edt16->setText(QString::fromStdString(s.TextAngle));
    trckbr6->setValue(s.TextAngleSlider);
    trckbr4->setValue(s.VignetteLightening);
    trckbr5->setValue(s.VignetteRadius);
    edt19->setText(QString::fromStdString(IntToStr(s.CropWidth)));
    edt20->setText(QString::fromStdString(IntToStr(s.CropHeight)));

    // The program's own settings.
    ReadZeroPoint(ini);
    ReadViewSettings(ini);
    ReadHistorySettings(ini);
    WebLinks.Load(ini);
    N43->setText(QString::fromStdString(WebLinks.Site));
    PreferredEditor = ReadPreferredEditor(ini);
    PostprocessorHost().Control().SetMemoryLimit(MemoryLimitBytes(ReadScriptMemoryLimit(ini)));
    GenerationJobs = ReadGenerationJobs(ini).value_or(DefaultGenerationJobs());
    Environment.Dialogs.Folders().Load(ini);
}

// The zero point chosen last, in the program's own section: the corner's name.
void TForm1::ReadZeroPoint(const TIniFile& ini) {
    const std::string stored = ini.ReadString(kZeroSection, kZeroKey, "");
    for (const auto& [name, button] : kZeroPointButtons) {
        if (stored != name) continue;
        // Only the button: the rulers wait for the first picture, as they do at every
        // start.
        QSignalBlocker quiet[] = {QSignalBlocker(rb1), QSignalBlocker(rb2), QSignalBlocker(rb3),
                                  QSignalBlocker(rb4), QSignalBlocker(rb18)};
        (this->*button)->setChecked(true);
    }
}

void TForm1::WriteZeroPoint(TIniFile& ini) const {
    for (const auto& [name, button] : kZeroPointButtons)
        if ((this->*button)->isChecked()) ini.WriteString(kZeroSection, kZeroKey, name);
}

void TForm1::ApplyWindowPlacement(const TStoredSettings& s) {
    // The stored values may be anything a damaged file holds: a place on a screen that
    // is no longer there would leave the window out of reach, a size beyond the screen
    // would make every picture's view fail, and huge numbers would overflow QRect. The
    // window is fitted onto the screens (the primary one first).
    std::vector<TScreenRect> screens;
    QList<QScreen*> all = QGuiApplication::screens();
    if (QScreen* primary = QGuiApplication::primaryScreen()) {
        all.removeAll(primary);
        all.prepend(primary);
    }
    for (const QScreen* screen : all) {
        const QRect area = screen->availableGeometry();
        screens.push_back({area.x(), area.y(), area.width(), area.height()});
    }
    const QSize least = minimumSize();
    const TScreenRect fitted =
        FitWindowPlacement({s.WindowLeft, s.WindowTop, s.WindowWidth, s.WindowHeight}, screens,
                           {0, 0, std::max(least.width(), 1), std::max(least.height(), 1)});
    move(static_cast<int>(fitted.Left), static_cast<int>(fitted.Top));
    resize(static_cast<int>(fitted.Width), static_cast<int>(fitted.Height));
}

TStoredSettings TForm1::CollectSettings(const TIniFile& stored) const {
    TStoredSettings s;
    s.DotSize = edt1->text().toStdString();
    s.Dpi = edt4->text().toStdString();
    s.BurnTime = edt7->text().toStdString();
    s.LaserPower = vrnm1->intValue();
    s.Feedrate = edt8->text().toStdString();
    s.PostProcessor = cbb1->currentText().toStdString();
    s.Description = vrscrltxt1->Caption().toStdString();
    s.ContourCut = chk2->isChecked();
    s.Passes = edt14->text().toStdString();
    s.WindowLeft = x();
    s.WindowTop = y();
    s.WindowWidth = width();
    s.WindowHeight = height();
    s.TextOutline = chk3->isChecked();
    s.TextInverted = chk4->isChecked();
    s.Text = edt15->text().toStdString();
    s.TextAngle = edt16->text().toStdString();
    s.TextAngleSlider = trckbr6->value();
    s.VignetteLightening = trckbr4->value();
    s.VignetteRadius = trckbr5->value();
    // A crop size field that holds no number keeps the size the file holds, rather than
    // failing the whole shut-down over one field.
    s.CropWidth =
        RoundedFieldValue(edt19).value_or(stored.ReadInteger("Cut", "width", s.CropWidth));
    s.CropHeight =
        RoundedFieldValue(edt20).value_or(stored.ReadInteger("Cut", "height", s.CropHeight));
    return s;
}

void TForm1::WriteSettings() {
    TIniFile ini(SettingsFilePath());
    WriteStoredSettings(ini, CollectSettings(ini));
    WriteZeroPoint(ini);
    WriteViewSettings(ini);
    WriteHistorySettings(ini);
    WebLinks.Save(ini);
    WritePreferredEditor(ini, PreferredEditor);
    Environment.Dialogs.Folders().Save(ini);
    // A write-protected file (or one that could not be read) is left as it is; at the
    // program's end there is no window left to say so in.
    if (const std::optional<std::string> why = ini.UpdateFile())
        std::fprintf(stderr, "Pyrolux: %s\n", VisibleText(*why).c_str());
}

void TForm1::DisableCommandsAtStart() {
    N3->menuAction()->setEnabled(false);
    N17->menuAction()->setEnabled(false);
    nc1->setEnabled(false);
    btn1->setEnabled(false);
}

void TForm1::N2Click() {
    if (Environment.Dialogs.ShowMessage(kExitQuestion, TMessageKind::Confirmation,
                                        TMessageButtons::YesNo) == TMessageAnswer::Yes)
        close();
}

void TForm1::FormActivate() { redraw(Shared.WorkBitmap); }

void TForm1::AppActivate() { redraw(Shared.WorkBitmap); }

void TForm1::tmr1Timer() {
    tmr1->stop();
    repaint();
    // The view as it stands, rulers and all: the bare picture at the window's origin
    // would lie over the rulers until the next redraw.
    redraw(Shared.WorkBitmap);
}

void TForm1::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        Command([this] { FormActivate(); });
    } else if (event->type() == QEvent::WindowStateChange && restoreHookInstalled_) {
        // The restore command: the window comes back from minimised or maximised.
        auto* change = static_cast<QWindowStateChangeEvent*>(event);
        Qt::WindowStates before = change->oldState();
        Qt::WindowStates now = windowState();
        bool restored = (before & (Qt::WindowMinimized | Qt::WindowMaximized)) &&
                        !(now & Qt::WindowMinimized) && before != now;
        if (restored) tmr1->start();
    }
}

}  // namespace pyrolux
