// Language packs: the captions a pack sets at start-up, what stays Russian, a missing or
// unusable pack, missing keys, the packs' encodings, the menu "Language", and the two
// packs we ship (every key the program reads, no key it does not).

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSlider>

#include "core/inifile.h"
#include "core/text_encoding.h"
#include "window/form4.h"
#include "window_gcode_fixture.h"

namespace pyrolux {
namespace {

// Folder of the packs as shipped. The tests read or copy from it and write nothing there, so a
// test that needs a changed pack writes its own into the fixture's folder.
const fs::path kShippedPacks = PYROLUX_SHIPPED_LANG;

// The caption of the control or menu item of that name, as the user reads it.
std::string Caption(const TForm1& f, const std::string& name) {
    const QString objectName = QString::fromStdString(name);
    // The first object of that name whose kind is handled below gives the text; others are passed
    // over. Menus and group boxes keep their caption in title(), the rest in text(), hence one
    // cast for each kind.
    for (QObject* object : f.findChildren<QObject*>(objectName)) {
        if (auto* menu = qobject_cast<QMenu*>(object)) return menu->title().toStdString();
        if (auto* item = qobject_cast<QAction*>(object)) return item->text().toStdString();
        if (auto* group = qobject_cast<QGroupBox*>(object)) return group->title().toStdString();
        // The common base class of push buttons, check boxes and radio buttons, so the btn, chk
        // and rb names of the table all end here.
        if (auto* button = qobject_cast<QAbstractButton*>(object))
            return button->text().toStdString();
        if (auto* label = qobject_cast<QLabel*>(object)) return label->text().toStdString();
    }
    // The failure has to be recorded here because some tests expect an empty caption: with the
    // bare return, a control that was renamed or removed would pass as a blanked one. ADD_FAILURE
    // does not stop the test, so the remaining rows are still checked.
    ADD_FAILURE() << "no control " << name;
    return {};
}

// Each control of the window with the key its caption comes from and what follows the
// key's text.
struct TCaptionCase {
    // The object name that Caption() searches for, not a member of TForm1.
    const char* Control;
    const char* Key;
    // What the window itself appends to the pack's text. It stays when the key is missing: without
    // "brightness" the caption of lbl6 is " 0%", not empty.
    const char* Suffix = "";
};

// One key may feed several controls ("apply" sets five buttons), so a new control with an old key
// needs a row of its own. With the pack of NamesPack() the expected caption is simply key plus
// suffix, for example "brightness 0%" for lbl6.
const TCaptionCase kCaptions[] = {
    {"lbl6", "brightness", " 0%"},
    {"lbl7", "contrast", " 0%"},
    {"lbl14", "sharpness", " 0%"},
    {"lbl2", "mm"},
    {"lbl3", "mm"},
    {"lbl1", "mm"},
    {"lbl17", "zpoint"},
    {"grp1", "bleaching"},
    {"vrlbl9", "bleaching", ":"},
    {"vrlbl8", "radius", ":"},
    {"rb5", "rectangle"},
    {"rb6", "ellipse"},
    {"btn35", "apply"},
    {"btn37", "apply"},
    {"btn45", "apply"},
    {"btn41", "apply"},
    {"btn61", "apply"},
    {"vrlbl10", "rotate_ang", ":"},
    {"chk3", "stroke_path"},
    {"chk5", "stroke_path"},
    {"btn36", "font"},
    {"btn43", "font"},
    {"vrlbl12", "size_from_the_edge", ":"},
    {"vrlbl13", "text_pos"},
    {"btn47", "ok"},
    {"btn55", "ok"},
    {"btn49", "ok"},
    {"vrlbl20", "current_size"},
    {"vrlbl21", "width", ":"},
    {"vrlbl24", "width", ":"},
    {"vrlbl22", "height", ":"},
    {"vrlbl25", "height", ":"},
    {"vrlbl23", "new_size"},
    {"vrlbl11", "eraser_text"},
    {"File1", "file"},
    {"N10", "open_picture"},
    {"N12", "save_picture"},
    {"nc1", "gcode_save"},
    {"N23", "open_postp"},
    {"N40", "open_element"},
    {"N42", "create_new"},
    {"N2", "exit"},
    {"N17", "edit"},
    {"N24", "copy_buffer"},
    {"N25", "insert_buffer"},
    {"N13", "mirror_hor"},
    {"N14", "mirror_ver"},
    {"N901", "rotate_90"},
    {"N90CCW1", "rotate_90_ccw"},
    {"N8", "invert"},
    {"chk4", "invert"},
    {"chk6", "invert"},
    {"N3", "tools"},
    {"N34", "filter"},
    {"N5", "point"},
    {"N44", "opoint"},
    {"N6", "point_dull"},
    {"N7", "point_spread"},
    {"N11", "cross_1"},
    {"N21", "cross_2"},
    {"N31", "cross_3"},
    {"N41", "cross_4"},
    {"N15", "weak_scatter"},
    {"N16", "glass_darkly"},
    {"N18", "mosaic"},
    {"N9", "blackw"},
    {"N22", "shades_gray"},
    {"N28", "point_picture"},
    {"N4", "return_original"},
    {"N30", "vignette"},
    {"N32", "ang_text"},
    {"grp2", "ang_text"},
    {"N36", "text_along_ellipse"},
    {"grp5", "text_along_ellipse"},
    {"N37", "cut_dimension"},
    {"grp6", "cut_dimension"},
    {"N39", "dim_holst"},
    {"grp8", "dim_holst"},
    {"N38", "insert_elem"},
    {"grp7", "insert_elem"},
    {"N33", "eraser"},
    {"grp3", "eraser"},
    {"N19", "about"},
    {"N20", "about"},
    {"N29", "get_new"},
    {"vrlbl4", "burn_time"},
    {"lbl4", "pix"},
    {"vrlbl6", "point_size"},
    {"lbl8", "dpi"},
    {"vrlbl1", "laser_power"},
    {"lbl16", "zero"},
    {"chk2", "finish_cut"},
    {"vrlbl7", "number_passes"},
    {"lbl13", "postprocessor"},
    {"btn34", "edit_button"},
    {"btn1", "create_gcode"},
    {"chk7", "mouse_position"},
    {"chk8", "fit_size"},
    {"vrlbl19", "90_deg"},
    {"vrlbl18", "arbitrary_angle"},
    {"vrlbl5", "work_feed"},
    {"lbl18", "feed_c"},
    {"btn59", "file_op"},
    {"btn60", "color"},
    {"vrlbl26", "size_proj"},
    {"btn57", "back_color"},
    {"grp9", "new_project"},
    {"btn58", "cancel"},
    {"btn62", "cancel"},
    {"btn56", "ok"},
};

// LangText entries and their keys.
const std::pair<int, const char*> kEntries[] = {
    {0, "brightness"},    {1, "contrast"},
    {2, "sharpness"},     {5, "mm"},
    {12, "zpoint"},       {18, "bleaching"},
    {19, "radius"},       {21, "rectangle"},
    {22, "ellipse"},      {23, "apply"},
    {24, "rotate_ang"},   {25, "stroke_path"},
    {26, "font"},         {27, "size_from_the_edge"},
    {28, "text_pos"},     {29, "ok"},
    {30, "current_size"}, {31, "width"},
    {32, "height"},       {33, "new_size"},
    {35, "eraser_text"},  {37, "read_points"},
};

// Captions that stay as designed whatever the pack.
const std::pair<const char*, const char*> kUntranslated[] = {
    {"grp10", "Коррекция точечного результата"},
    {"N35", "Скопировать"},
    {"N26", "Вставить"},
    {"N27", "Загрузить из файла"},
    {"Language1", "Language"},
    {"Russian1", "Russian"},
    {"English1", "English"},
    {"German1", "German"},
};

// The keys of a pack's section "lang", in file order, and whether the file holds
// anything else than comments, blank lines, that one section and its key lines.
struct TPackLines {
    // Repeated keys are kept, which lets the caller find a key that stands twice.
    std::vector<std::string> Keys;
    // Whole lines, so that a failed comparison prints the offending text.
    std::vector<std::string> Strays;
};

// Walks the lines once, remembering whether the current section is [lang]. The lines "[lang]",
// "file=Datei", "[other]", "x=1" give the key "file" and the strays "[other]" and "x=1".
TPackLines PackLines(const fs::path& path) {
    TPackLines pack;
    bool inLang = false;
    const TIniFile ini(path, FileKind::LanguagePack);
    for (const std::string& line : ini.Lines()) {
        if (line.empty() || line.front() == ';') continue;
        if (line.front() == '[') {
            inLang = line == "[lang]";
            if (!inLang) pack.Strays.push_back(line);
            continue;
        }
        // The key ends at the first '=', so a text may contain further ones. Nothing is trimmed:
        // "file =Datei" yields the key "file " with its blank, which then counts as a key the
        // program does not read.
        const std::size_t equals = line.find('=');
        if (!inLang || equals == std::string::npos || equals == 0) {
            pack.Strays.push_back(line);
            continue;
        }
        pack.Keys.push_back(line.substr(0, equals));
    }
    return pack;
}

// Prepares the settings file and the lang folder inside folder_. Both must be in place before
// Start(), because the window takes its captions from them at start-up; a later change shows only
// in the next window.
class LanguageWindowTest : public GcodeWindowTest {
protected:
    // Replaces the whole settings file, so settings written earlier are gone and the last call
    // wins. The temporary stream is closed at the end of the statement, which puts the text on
    // disk before the window starts.
    void ChooseInSettings(const std::string& code) const {
        std::ofstream(folder_ / "Pyrolux.ini") << "[Language]\nLang=" << code << "\n";
    }

    // Writes the bytes as given, without conversion, so a test decides on encoding, byte-order
    // mark and line ends itself.
    void WritePack(const std::string& code, std::string_view bytes) const {
        fs::create_directories(folder_ / "lang");
        WriteBytes(folder_ / "lang" / (code + ".ini"), bytes);
    }

    // Also chooses the pack, so a test that wants another language stored must call
    // ChooseInSettings() afterwards. copy_file refuses an existing target, hence at most one call
    // for a code in the same folder.
    void UseShippedPack(const std::string& code) const {
        fs::create_directories(folder_ / "lang");
        fs::copy_file(kShippedPacks / (code + ".ini"), folder_ / "lang" / (code + ".ini"));
        ChooseInSettings(code);
    }

    // A pack in which every key the program reads holds its own name, but those left out.
    static std::string NamesPack(const std::set<std::string>& leftOut = {}) {
        // A key that holds its own name makes a wrong assignment visible: a control wired to
        // "width" instead of "height" shows "width".
        std::string pack = "[lang]\n";
        for (const std::string& key : TForm1::LanguageKeys())
            if (!leftOut.contains(key)) pack += key + "=" + key + "\n";
        return pack;
    }

    // Samples a menu, buttons and composed labels. A pack holding key names would show "file" for
    // File1 and "ok" for btn56, so these differ from both a loaded and a blanked interface.
    static void ExpectRussian(const TForm1& f) {
        EXPECT_EQ(Caption(f, "File1"), "Файл");
        EXPECT_EQ(Caption(f, "btn1"), "Вычислить G-Code и сохранить в файл.");
        EXPECT_EQ(Caption(f, "lbl6"), "Яркость 0%");
        EXPECT_EQ(Caption(f, "vrlbl9"), "Осветление:");
        EXPECT_EQ(Caption(f, "btn56"), "OK");
        // Empty entries mean that no pack was taken in, even partly.
        for (const std::string& text : f.Shared.LangText) EXPECT_EQ(text, "");
    }
};

TEST_F(LanguageWindowTest, EveryKeySetsItsCaptionsAndEntries) {
    ChooseInSettings("tst");
    WritePack("tst", NamesPack());
    TForm1& f = Start();
    for (const TCaptionCase& c : kCaptions)
        EXPECT_EQ(Caption(f, c.Control), std::string(c.Key) + c.Suffix) << c.Control;
    for (const auto& [entry, key] : kEntries) EXPECT_EQ(f.Shared.LangText[entry], key) << entry;
    // The opposite direction: an entry without a row in kEntries, such as 3 or 4, must stay empty,
    // so a key stored under a wrong index is caught even when the right one is filled too.
    for (std::size_t i = 0; i < f.Shared.LangText.size(); ++i) {
        const bool filled =
            std::any_of(std::begin(kEntries), std::end(kEntries),
                        [&](const auto& e) { return e.first == static_cast<int>(i); });
        if (!filled) {
            EXPECT_EQ(f.Shared.LangText[i], "") << "entry " << i << " is never filled";
        }
    }
    for (const auto& [control, designed] : kUntranslated) EXPECT_EQ(Caption(f, control), designed);
    EXPECT_EQ(f.windowTitle().toStdString(), "Pyrolux 2020");
    EXPECT_EQ(f.vrsldr1->toolTip().toStdString(), "Мощность лазера");
    EXPECT_TRUE(dialogs_.Shown().empty());
}

TEST_F(LanguageWindowTest, NoUsablePackKeepsTheRussianInterfaceWithoutAMessage) {
    struct {
        const char* Name;
        std::string Settings;  // the settings file's text; empty: no file
        const char* Pack;      // the pack written into lang/, if any
    } cases[] = {
        {"no settings file", "", "eng"},
        {"no language key", "[Point]\nmm=0.2\n", "eng"},
        {"the built-in code reads no file", "[Language]\nLang=rus\n", "rus"},
        {"eng without a pack", "[Language]\nLang=eng\n", nullptr},
        {"a path for a code", "[Language]\nLang=../eng\n", nullptr},
    };
    // Each case starts from an emptied folder, otherwise the settings or pack of the case before
    // would decide the result.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        fs::remove_all(folder_);
        fs::create_directories(folder_ / "lang");
        if (!c.Settings.empty()) WriteBytes(folder_ / "Pyrolux.ini", c.Settings);
        // Beside the pack folder, where a path in the code would reach.
        WriteBytes(folder_ / "eng.ini", NamesPack());
        // This pack is complete and readable. If it were loaded against the rule of the case, the
        // captions would turn into key names and ExpectRussian() would fail.
        if (c.Pack) WritePack(c.Pack, NamesPack());
        dialogs_.ClearShown();
        ExpectRussian(Start());
        EXPECT_TRUE(dialogs_.Shown().empty());
        // The window goes before the next round deletes the folder it was started in.
        form_.reset();
    }
}

// A pack that is there but cannot be read would blank every caption.
TEST_F(LanguageWindowTest, APackThatCannotBeReadKeepsTheRussianInterface) {
    ChooseInSettings("eng");
    // The path exists, so a mere check for existence would accept it, yet there are no bytes to
    // read.
    fs::create_directories(folder_ / "lang" / "eng.ini");  // a folder in its place
    ExpectRussian(Start());
    form_.reset();
    // The folder named eng.ini has to go first, since no file can be written under a name that a
    // folder holds.
    fs::remove_all(folder_ / "lang");
    // The section line and "file=" take 12 bytes, so the file is 12 bytes above the limit for
    // language packs. Its syntax is good; the size alone makes it unusable.
    WritePack("eng", "[lang]\nfile=" + std::string(MaxFileBytes(FileKind::LanguagePack), 'x'));
    ExpectRussian(Start());
    EXPECT_TRUE(dialogs_.Shown().empty());
}

TEST_F(LanguageWindowTest, AMissingKeyBlanksItsCaptions) {
    ChooseInSettings("eng");
    // These keys cover three situations: a caption that is just the key's text, one with a suffix,
    // and one text shared by several buttons.
    WritePack("eng", NamesPack({"apply", "brightness", "ok"}));
    TForm1& f = StartWith(Dots(8, 8));
    for (const char* button : {"btn35", "btn37", "btn45", "btn41", "btn61"})
        EXPECT_EQ(Caption(f, button), "") << button;
    EXPECT_EQ(f.Shared.LangText[23], "");
    EXPECT_EQ(Caption(f, "lbl6"), " 0%");
    for (const char* button : {"btn47", "btn55", "btn49", "btn56"})
        EXPECT_EQ(Caption(f, button), "");
    // The brightness label composed later falls back to its Russian word.
    f.trckbr9->setValue(100);
    // The handler is called directly after the value is set. Position 100 of the slider is shown
    // as 50%, so the label does not carry the raw slider value.
    f.trckbr9Change();
    EXPECT_EQ(Caption(f, "lbl6"), "Яркость 50%");
    // The contrast key is in the pack and its slider was not touched, so this label keeps its
    // start-up text.
    EXPECT_EQ(Caption(f, "lbl7"), "contrast 0%");
}

TEST_F(LanguageWindowTest, BleachingWithoutRadiusGivesABlankRadiusWord) {
    ChooseInSettings("eng");
    // "zpoint" is given as well because it supplies the unit at the end of both labels composed
    // below.
    WritePack("eng", "[lang]\nbleaching=Fade\nzpoint=point\n");
    TForm1& f = StartWith(Dots(8, 8));
    EXPECT_EQ(Caption(f, "grp1"), "Fade");
    EXPECT_EQ(Caption(f, "vrlbl8"), ":");
    // Composes both labels anew as word, number and unit. The missing word leaves its place empty,
    // giving " 50 point"; unlike the brightness label after a missing key, there is no Russian
    // word in its stead.
    f.N30->trigger();
    EXPECT_EQ(Caption(f, "vrlbl9"), "Fade 40 point");
    EXPECT_EQ(Caption(f, "vrlbl8"), " 50 point");
}

TEST_F(LanguageWindowTest, PacksReadAsUtf8OrWindows1251AndTextsStopAt2047Characters) {
    // The letters і and ґ lie outside the Russian alphabet but exist in Windows-1251, so the same
    // expected caption serves all three encodings.
    const std::string ukrainian = "Файл і ґанок";
    // 2049 characters, the last three of two bytes each in UTF-8.
    const std::string umlauts = std::string(2046, 'a') + "äöü";
    // The limit counts characters, not bytes: 2046 letters and "ä" are 2047 characters but 2048
    // bytes in UTF-8. A cut at 2047 bytes would split the "ä" and leave a broken character.
    struct {
        const char* Name;
        std::string Pack;
        std::string Exit;
    } cases[] = {
        {"UTF-8", "[lang]\nfile=" + ukrainian + "\nexit=" + umlauts + "\n",
         std::string(2046, 'a') + "ä"},
        {"UTF-8 with a byte-order mark",
         "\xEF\xBB\xBF[lang]\nfile=" + ukrainian + "\nexit=" + umlauts + "\n",
         std::string(2046, 'a') + "ä"},
        {"Windows-1251 with CR LF",
         Utf8ToCp1251("[lang]\r\nfile=" + ukrainian + "\r\nexit=" + std::string(2046, 'a') +
                      "бвг\r\n"),
         std::string(2046, 'a') + "б"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        ChooseInSettings("ukr");
        WritePack("ukr", c.Pack);
        TForm1& f = Start();
        EXPECT_EQ(Caption(f, "File1"), ukrainian);
        EXPECT_EQ(Caption(f, "N2"), c.Exit);
        form_.reset();
    }
}

TEST_F(LanguageWindowTest, TheLanguageMenuWritesTheCodeForTheNextStartOnly) {
    // Needed for the German start further down. It also stores "ger", which the next line
    // replaces, so the order of these two calls matters.
    UseShippedPack("ger");
    ChooseInSettings("rus");
    TForm1& f = Start();
    // Joins the codes of all marked items, so one comparison also proves that a single item is
    // marked: two marks would give "ruseng", none an empty string.
    const auto marked = [](const TForm1& form) {
        std::string codes;
        for (const auto& [action, code] :
             {std::pair{form.Russian1, "rus"}, std::pair{form.English1, "eng"},
              std::pair{form.German1, "ger"}})
            if (action->isChecked()) codes += code;
        return codes;
    };
    EXPECT_EQ("rus", marked(f)) << "the stored choice carries the mark";
    f.English1->trigger();
    // Read from disk while the window is still open: the choice is stored at the click, not at
    // shut-down.
    EXPECT_EQ(TIniFile(folder_ / "Pyrolux.ini").ReadString("Language", "Lang", ""), "eng");
    EXPECT_EQ("eng", marked(f));
    f.German1->trigger();
    EXPECT_EQ(TIniFile(folder_ / "Pyrolux.ini").ReadString("Language", "Lang", ""), "ger");
    EXPECT_EQ("ger", marked(f));
    // A checkable action on its own loses its mark when triggered a second time, which would leave
    // the menu without any mark.
    f.German1->trigger();
    EXPECT_EQ("ger", marked(f)) << "choosing it again keeps the mark";
    // The file says "ger" by now, but the running window must not have changed a caption or an
    // entry.
    ExpectRussian(f);
    EXPECT_TRUE(dialogs_.Shown().empty());
    // Shut-down keeps the choice; the next start is German.
    f.FormDestroy();
    form_.reset();
    TForm1& next = Start();
    EXPECT_EQ(Caption(next, "File1"), "Datei");
    EXPECT_EQ(Caption(next, "lbl6"), "Helligkeit 0%");
    // The same rule in the other direction: the code is stored, while the open window stays
    // German.
    next.Russian1->trigger();
    EXPECT_EQ(TIniFile(folder_ / "Pyrolux.ini").ReadString("Language", "Lang", ""), "rus");
    EXPECT_EQ(Caption(next, "File1"), "Datei");
}

TEST_F(LanguageWindowTest, AWriteProtectedSettingsFileSaysTheChoiceWasNotKept) {
    ChooseInSettings("rus");
    // Replaces all permission bits by the owner's read bit: start-up can still read "rus", but the
    // menu's write fails.
    fs::permissions(folder_ / "Pyrolux.ini", fs::perms::owner_read);
    TForm1& f = Start();
    f.English1->trigger();
    ASSERT_EQ(dialogs_.Messages().size(), 1u);
    EXPECT_NE(dialogs_.Messages().front().find("write-protected"), std::string::npos);
    EXPECT_TRUE(f.Russian1->isChecked()) << "the mark stays on what the next start shows";
    EXPECT_FALSE(f.English1->isChecked());
}

TEST_F(LanguageWindowTest, AfterTheGermanPackTheSummaryAndProgressLabelAreTranslated) {
    UseShippedPack("ger");
    // A small script of the test's own, so that the job does not depend on a shipped
    // post-processor. GetPixel returns nothing for values of 128 and above.
    WriteScript("Probe",
                "FILE_EXTENSION = \"nc\"\r\n"
                "Function StartNC()\r\n  StartNC = \"START\"\r\nEnd Function\r\n"
                "Function GetPixel(x, y, v)\r\n"
                "  If v < 128 Then GetPixel = \"X\" & x & \" Y\" & y\r\n"
                "End Function\r\n"
                "Function EndNC()\r\n  EndNC = \"END\"\r\nEnd Function\r\n");
    TForm1& f = Start();
    Choose(f, "Probe");
    UsePicture(f, Dots(3, 2, {{0, 1}, {2, 0}}));
    Chosen("job");
    f.btn1->click();
    // With the German pack loaded the summary is in English; the German text appears in the
    // progress label below. The size 3x2 is that of the picture made by Dots(3, 2).
    EXPECT_EQ(dialogs_.Messages(),
              std::vector<std::string>{"Programm job.nc successfully created !\r\n"
                                       "Program creation time: 0min. 0sec.\r\n"
                                       "Number of points in the program: 1pcs.\r\n"
                                       "Size of the image:3x2pix."});
    // Form4 still holds its last text after the job has ended, so it can be read here.
    EXPECT_EQ(f.Form4->lbl1->text().toStdString(), "Punkte werden verarbeitet...");
}

// The window's own additions, which no pack key names, follow the packs' English; with
// no pack they stay Russian.
TEST_F(LanguageWindowTest, TheWindowsOwnMenuItemsTurnEnglishWithAPack) {
    // Started without a settings file, hence without a pack. The reference is dead once form_ is
    // reset, so its captions are checked before that.
    TForm1& russian = Start();
    EXPECT_EQ(russian.View1->title().toStdString(), "Вид");
    EXPECT_EQ(russian.Undo1->text().toStdString(), "Отменить");
    form_.reset();
    UseShippedPack("ger");
    TForm1& f = Start();
    const std::vector<std::pair<std::string, std::string>> shown = {
        {f.View1->title().toStdString(), "View"},
        {f.ViewFit1->text().toStdString(), "Fit to window"},
        {f.Undo1->text().toStdString(), "Undo"},
        {f.Redo1->text().toStdString(), "Redo"},
        {f.Apply1->text().toStdString(), "Apply"},
        {f.GcodePreview1->text().toStdString(), "G-code preview"},
        {f.N45->title().toStdString(), "More filters"},
        {f.N50->text().toStdString(), "Gamma before dots: 1..."},
    };
    for (const auto& [text, expected] : shown) EXPECT_EQ(text, expected);
}

// A key misspelt in a pack would blank a caption without a word.
TEST(ShippedLanguagePacks, HoldExactlyTheKeysTheProgramReads) {
    // Sorted because adjacent_find sees only neighbours and set_difference requires both ranges in
    // order.
    std::vector<std::string> read = TForm1::LanguageKeys();
    std::sort(read.begin(), read.end());
    EXPECT_EQ(std::adjacent_find(read.begin(), read.end()), read.end());
    for (const char* code : {"eng", "ger"}) {
        SCOPED_TRACE(code);
        const fs::path path = kShippedPacks / (std::string(code) + ".ini");
        const std::string bytes = ReadBytes(path);
        // Bytes that are not valid UTF-8 would be taken for Windows-1251, which has no umlauts,
        // and the German captions would come out as other letters.
        EXPECT_TRUE(IsValidUtf8(bytes));
        TPackLines pack = PackLines(path);
        EXPECT_EQ(pack.Strays, std::vector<std::string>{});
        std::vector<std::string> keys = pack.Keys;
        std::sort(keys.begin(), keys.end());
        EXPECT_EQ(std::adjacent_find(keys.begin(), keys.end()), keys.end()) << "a key twice";
        // Both directions are needed to name a misspelling: "aply" for "apply" puts "apply" into
        // missing and "aply" into unread.
        std::vector<std::string> missing, unread;
        std::set_difference(read.begin(), read.end(), keys.begin(), keys.end(),
                            std::back_inserter(missing));
        std::set_difference(keys.begin(), keys.end(), read.begin(), read.end(),
                            std::back_inserter(unread));
        EXPECT_EQ(missing, std::vector<std::string>{}) << "keys the program reads, not in the pack";
        EXPECT_EQ(unread, std::vector<std::string>{}) << "keys in the pack the program never reads";
        const TIniFile ini(path, FileKind::LanguagePack);
        // A key with nothing after its '=' passes the comparisons above but still blanks its
        // caption. With "" as the default, ReadString gives the same result for an absent and an
        // empty text, and both fail here.
        for (const std::string& key : read) EXPECT_NE(ini.ReadString("lang", key, ""), "") << key;
    }
}

}  // namespace
}  // namespace pyrolux
