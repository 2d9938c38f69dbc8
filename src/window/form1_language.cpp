// Language packs: LoadLanguage puts the texts of the chosen pack over the window's
// Russian captions at start-up, and the menu "Language" chooses the pack for the next
// start.
//
// A pack is lang/<code>.ini beside the program, section "lang", one key a text. Every key
// is read with an empty default, so a key missing from a pack blanks its caption. A few
// texts are also kept in LangText for the handlers that compose labels later; they test
// whether their entry is empty, so the Russian interface keeps its Russian words.

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <variant>
#include <vector>

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>

#include "core/error.h"
#include "core/file_reading.h"
#include "core/inifile.h"
#include "core/numbers.h"
#include "core/program_folder.h"
#include "core/text_encoding.h"
#include "window/form1.h"

namespace pyrolux {
namespace {

namespace fs = std::filesystem;

constexpr const char* kLanguageSection = "Language";
constexpr const char* kLanguageKey = "Lang";
// The built-in texts: no pack is read.
constexpr const char* kRussian = "rus";
constexpr const char* kPackSection = "lang";
// The longest text a pack gives, in characters.
constexpr std::size_t kMaxTextLength = 2047;

// A control whose caption a pack sets.
using TCaptioned = std::variant<QMenu * TForm1::*, QAction * TForm1::*, QLabel * TForm1::*,
                                QPushButton * TForm1::*, QCheckBox * TForm1::*,
                                QRadioButton * TForm1::*, QGroupBox * TForm1::*>;

struct TCaption {
    TCaptioned Control;
    const char* Suffix = "";  // put after the pack's text
};

struct TPackKey {
    const char* Key;
    int Entry;  // the LangText entry the text is kept in, or -1
    std::vector<TCaption> Captions;
};

constexpr int kNoEntry = -1;

// Every key a pack is read for, with the LangText entry it fills and the captions it
// sets. The key "ok" appears twice: it fills entry 29 (the "ОК" buttons of the tool
// panels) and sets the new project's button as well.
const std::vector<TPackKey>& PackKeys() {
    using F = TForm1;
    static const std::vector<TPackKey> keys = {
        // Kept in LangText for the labels composed later.
        {"brightness", 0, {{&F::lbl6, " 0%"}}},
        {"contrast", 1, {{&F::lbl7, " 0%"}}},
        {"sharpness", 2, {{&F::lbl14, " 0%"}}},
        {"mm", 5, {{&F::lbl2}, {&F::lbl3}, {&F::lbl1}}},
        {"zpoint", 12, {{&F::lbl17}}},
        {"bleaching", 18, {{&F::grp1}, {&F::vrlbl9, ":"}}},
        {"radius", 19, {{&F::vrlbl8, ":"}}},
        {"rectangle", 21, {{&F::rb5}}},
        {"ellipse", 22, {{&F::rb6}}},
        {"apply", 23, {{&F::btn35}, {&F::btn37}, {&F::btn45}, {&F::btn41}, {&F::btn61}}},
        {"rotate_ang", 24, {{&F::vrlbl10, ":"}}},
        {"stroke_path", 25, {{&F::chk3}, {&F::chk5}}},
        {"font", 26, {{&F::btn36}, {&F::btn43}}},
        {"size_from_the_edge", 27, {{&F::vrlbl12, ":"}}},
        {"text_pos", 28, {{&F::vrlbl13}}},
        {"ok", 29, {{&F::btn47}, {&F::btn55}, {&F::btn49}}},
        {"current_size", 30, {{&F::vrlbl20}}},
        {"width", 31, {{&F::vrlbl21, ":"}, {&F::vrlbl24, ":"}}},
        {"height", 32, {{&F::vrlbl22, ":"}, {&F::vrlbl25, ":"}}},
        {"new_size", 33, {{&F::vrlbl23}}},
        {"eraser_text", 35, {{&F::vrlbl11}}},
        {"read_points", 37, {}},
        // Captions only.
        {"file", kNoEntry, {{&F::File1}}},
        {"open_picture", kNoEntry, {{&F::N10}}},
        {"save_picture", kNoEntry, {{&F::N12}}},
        {"gcode_save", kNoEntry, {{&F::nc1}}},
        {"open_postp", kNoEntry, {{&F::N23}}},
        {"open_element", kNoEntry, {{&F::N40}}},
        {"create_new", kNoEntry, {{&F::N42}}},
        {"exit", kNoEntry, {{&F::N2}}},
        {"edit", kNoEntry, {{&F::N17}}},
        {"copy_buffer", kNoEntry, {{&F::N24}}},
        {"insert_buffer", kNoEntry, {{&F::N25}}},
        {"mirror_hor", kNoEntry, {{&F::N13}}},
        {"mirror_ver", kNoEntry, {{&F::N14}}},
        {"rotate_90", kNoEntry, {{&F::N901}}},
        {"rotate_90_ccw", kNoEntry, {{&F::N90CCW1}}},
        {"invert", kNoEntry, {{&F::N8}, {&F::chk4}, {&F::chk6}}},
        {"tools", kNoEntry, {{&F::N3}}},
        {"filter", kNoEntry, {{&F::N34}}},
        {"point", kNoEntry, {{&F::N5}}},
        {"opoint", kNoEntry, {{&F::N44}}},
        {"point_dull", kNoEntry, {{&F::N6}}},
        {"point_spread", kNoEntry, {{&F::N7}}},
        {"cross_1", kNoEntry, {{&F::N11}}},
        {"cross_2", kNoEntry, {{&F::N21}}},
        {"cross_3", kNoEntry, {{&F::N31}}},
        {"cross_4", kNoEntry, {{&F::N41}}},
        {"weak_scatter", kNoEntry, {{&F::N15}}},
        {"glass_darkly", kNoEntry, {{&F::N16}}},
        {"mosaic", kNoEntry, {{&F::N18}}},
        {"blackw", kNoEntry, {{&F::N9}}},
        {"shades_gray", kNoEntry, {{&F::N22}}},
        {"point_picture", kNoEntry, {{&F::N28}}},
        {"return_original", kNoEntry, {{&F::N4}}},
        {"vignette", kNoEntry, {{&F::N30}}},
        {"ang_text", kNoEntry, {{&F::N32}, {&F::grp2}}},
        {"text_along_ellipse", kNoEntry, {{&F::N36}, {&F::grp5}}},
        {"cut_dimension", kNoEntry, {{&F::N37}, {&F::grp6}}},
        {"dim_holst", kNoEntry, {{&F::N39}, {&F::grp8}}},
        {"insert_elem", kNoEntry, {{&F::N38}, {&F::grp7}}},
        {"eraser", kNoEntry, {{&F::N33}, {&F::grp3}}},
        {"about", kNoEntry, {{&F::N19}, {&F::N20}}},
        {"get_new", kNoEntry, {{&F::N29}}},
        {"burn_time", kNoEntry, {{&F::vrlbl4}}},
        {"pix", kNoEntry, {{&F::lbl4}}},
        {"point_size", kNoEntry, {{&F::vrlbl6}}},
        {"dpi", kNoEntry, {{&F::lbl8}}},
        {"laser_power", kNoEntry, {{&F::vrlbl1}}},
        {"zero", kNoEntry, {{&F::lbl16}}},
        {"finish_cut", kNoEntry, {{&F::chk2}}},
        {"number_passes", kNoEntry, {{&F::vrlbl7}}},
        {"postprocessor", kNoEntry, {{&F::lbl13}}},
        {"edit_button", kNoEntry, {{&F::btn34}}},
        {"create_gcode", kNoEntry, {{&F::btn1}}},
        {"mouse_position", kNoEntry, {{&F::chk7}}},
        {"fit_size", kNoEntry, {{&F::chk8}}},
        {"90_deg", kNoEntry, {{&F::vrlbl19}}},
        {"arbitrary_angle", kNoEntry, {{&F::vrlbl18}}},
        {"work_feed", kNoEntry, {{&F::vrlbl5}}},
        {"feed_c", kNoEntry, {{&F::lbl18}}},
        {"file_op", kNoEntry, {{&F::btn59}}},
        {"color", kNoEntry, {{&F::btn60}}},
        {"size_proj", kNoEntry, {{&F::vrlbl26}}},
        {"back_color", kNoEntry, {{&F::btn57}}},
        {"new_project", kNoEntry, {{&F::grp9}}},
        {"cancel", kNoEntry, {{&F::btn58}, {&F::btn62}}},
        {"ok", kNoEntry, {{&F::btn56}}},
    };
    return keys;
}

void SetCaption(QMenu* menu, const QString& text) { menu->setTitle(text); }
void SetCaption(QAction* item, const QString& text) { item->setText(text); }
void SetCaption(QGroupBox* group, const QString& text) { group->setTitle(text); }
void SetCaption(QAbstractButton* button, const QString& text) { button->setText(text); }
void SetCaption(QLabel* label, const QString& text) {
    // Shown as it stands: a pack's text is never taken for markup.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
}

// The text cut after `limit` characters (code points of the UTF-8 text).
std::string CutToCharacters(std::string text, std::size_t limit) {
    std::size_t characters = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A character starts at every byte that is not a continuation byte.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
        if (characters == limit) {
            text.resize(i);
            break;
        }
        ++characters;
    }
    return text;
}

// The pack's file for a language code, or nothing: the built-in Russian texts, or a
// code that is not a plain name (a path in the settings file reads no other file).
std::optional<fs::path> PackFile(const std::string& code) {
    if (code == kRussian) return std::nullopt;
    if (code.find_first_of(std::string_view("/\\\0", 3)) != std::string::npos) return std::nullopt;
    return ProgramFolder() / "lang" / (code + ".ini");
}

void ChooseLanguage(const char* code) {
    TIniFile ini(SettingsFilePath());
    ini.WriteString(kLanguageSection, kLanguageKey, code);
    // A settings file that cannot take the choice says so: the next start would not
    // show the language.
    if (const std::optional<std::string> why = ini.UpdateFile()) throw Error(*why);
}

std::string StoredLanguage() {
    return TIniFile(SettingsFilePath()).ReadString(kLanguageSection, kLanguageKey, kRussian);
}

}  // namespace

void TForm1::MarkLanguage(const std::string& code) {
    Russian1->setChecked(code == "rus");
    English1->setChecked(code == "eng");
    German1->setChecked(code == "ger");
}

void TForm1::ChooseLanguageMarked(const char* code) {
    try {
        ChooseLanguage(code);
    } catch (...) {
        // Not stored: the mark goes back to the language the next start shows.
        MarkLanguage(StoredLanguage());
        throw;
    }
    MarkLanguage(code);
}

void TForm1::LoadLanguage() {
    const std::string code = StoredLanguage();
    MarkLanguage(code);
    const std::optional<fs::path> path = PackFile(code);
    if (!path) return;
    std::error_code ec;
    // No pack for the code: the Russian interface, without a message.
    if (!fs::exists(*path, ec)) return;
    const TIniFile pack(*path, FileKind::LanguagePack);
    // A pack that is there but cannot be read would blank every caption; the window stays
    // Russian instead.
    if (!fs::is_regular_file(*path, ec) || !pack.ReadProblem().empty()) {
        const std::string why =
            !pack.ReadProblem().empty()
                ? pack.ReadProblem()
                : "Cannot open file \"" + path->string() + "\": not a regular file";
        std::fprintf(stderr, "Pyrolux: %s; the language pack was not loaded\n",
                     VisibleText(why).c_str());
        return;
    }
    for (const TPackKey& key : PackKeys()) {
        const std::string text =
            CutToCharacters(pack.ReadString(kPackSection, key.Key, ""), kMaxTextLength);
        if (key.Entry != kNoEntry) Shared.LangText[static_cast<std::size_t>(key.Entry)] = text;
        for (const TCaption& caption : key.Captions) {
            const QString shown = QString::fromStdString(text + caption.Suffix);
            std::visit([&](auto member) { SetCaption(this->*member, shown); }, caption.Control);
        }
    }
    if (EnglishTexts()) ShowOwnTextsInEnglish();
}

void TForm1::ShowOwnTextsInEnglish() {
    View1->setTitle(QStringLiteral("View"));
    ViewFit1->setText(QStringLiteral("Fit to window"));
    ViewOneToOne1->setText(QStringLiteral("One to one"));
    ViewZoomIn1->setText(QStringLiteral("Zoom in"));
    ViewZoomOut1->setText(QStringLiteral("Zoom out"));
    Undo1->setText(QStringLiteral("Undo"));
    Redo1->setText(QStringLiteral("Redo"));
    Apply1->setText(QStringLiteral("Apply"));
    GcodePreview1->setText(QStringLiteral("G-code preview"));
    N45->setTitle(QStringLiteral("More filters"));
    N46->setText(QStringLiteral("Dots Atkinson"));
    N47->setText(QStringLiteral("Dots Jarvis-Judice-Ninke"));
    N48->setText(QStringLiteral("Dots Stucki"));
    N49->setText(QStringLiteral("Dots Sierra"));
    N50->setText(QStringLiteral("Gamma before dots: %1...")
                     .arg(QString::fromStdString(FloatToStr(DotGamma))));
}

std::vector<std::string> TForm1::LanguageKeys() {
    std::vector<std::string> keys;
    for (const TPackKey& key : PackKeys())
        if (std::find(keys.begin(), keys.end(), key.Key) == keys.end()) keys.emplace_back(key.Key);
    return keys;
}

void TForm1::Russian1Click() { ChooseLanguageMarked("rus"); }

void TForm1::English1Click() { ChooseLanguageMarked("eng"); }

void TForm1::German1Click() { ChooseLanguageMarked("ger"); }

}  // namespace pyrolux
