// The program entry: the application titled "Pyrolux", Qt's own texts (the buttons and
// labels of its dialogs) in the interface language, the main window (whose creation
// runs the start-up sequence, and which makes the About and progress windows after
// it), the picture named on the command line opened once the window shows, the message
// loop until the main window closes, then the shut-down sequence.

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

#include <QApplication>
#include <QFile>
#include <QIcon>
#include <QLibraryInfo>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QTranslator>

#include "core/clock.h"
#include "core/inifile.h"
#include "core/program_folder.h"
#include "window/dialogs.h"
#include "window/form1.h"
#include "window/web_links.h"

namespace {

constexpr const char* kHelp = R"(Usage: pyrolux [PICTURE]

Opens the window that turns a picture into a G-code engraving program, dot by dot,
through a post-processor script. PICTURE, a JPEG or BMP file (a .bmp extension in any
case means BMP), is opened at start as the "Load picture" command opens a file; the
desktop's "Open with" passes the file this way.

  -h, --help     show this text
  -v, --version  show the version
  --             what follows is the picture, also when it begins with "-"

Qt's own options (-platform NAME, -display DISPLAY, ...) are accepted as well.

The program folder, where the program itself is, holds the shipped post-processors
(postprocessor/), elements (frames/) and language packs (lang/). A portable program
folder that this user can write, such as a build's bin/, holds the settings file
Pyrolux.ini and the user's own post-processors and elements too. An installed one
(it holds installed.txt), shared by all users, is left as it is: the settings go to ~/.config/Pyrolux/Pyrolux.ini, the user's post-processors
to ~/.local/share/Pyrolux/postprocessor/ and elements to
~/.local/share/Pyrolux/frames/; the lists show them beside the shipped ones, a file of
the user's wins over a shipped one of the same name, and editing a shipped
post-processor edits the user's copy of it.

Exit status: 0 once the window closes, 2 bad command line.
)";

// Reads the picture of the command line into `picture` (nothing without one); false,
// after the message, for a bad command line. Qt has taken its own options out of
// `arguments` already.
bool ReadPictureArgument(const QStringList& arguments,
                         std::optional<std::filesystem::path>& picture) {
    bool optionsEnded = false;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (!optionsEnded && argument == QStringLiteral("--")) {
            optionsEnded = true;
            continue;
        }
        if (!optionsEnded && argument.startsWith('-') && argument.size() > 1) {
            std::fprintf(stderr, "pyrolux: unknown option %s (see pyrolux --help)\n",
                         argument.toLocal8Bit().constData());
            return false;
        }
        if (picture) {
            std::fprintf(stderr, "pyrolux: more than one picture given: %s\n",
                         argument.toLocal8Bit().constData());
            return false;
        }
        picture = std::filesystem::absolute(
            std::filesystem::path(QFile::encodeName(argument).toStdString()));
    }
    return true;
}

// Qt's translation for the interface language of the settings file ("rus" unless a
// language command chose another): Russian and German have Qt catalogues, English is
// Qt's own language.
QString QtLanguageOf(const std::string& language) {
    if (language == "ger") return QStringLiteral("de");
    if (language == "eng") return {};
    return QStringLiteral("ru");
}

}  // namespace

int main(int argc, char** argv) {
    // Help and version need no display: they are answered before Qt starts.
    for (int i = 1; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
        if (std::strcmp(argv[i], "-h") == 0 || std::strcmp(argv[i], "--help") == 0) {
            std::fputs(kHelp, stdout);
            return 0;
        }
        if (std::strcmp(argv[i], "-v") == 0 || std::strcmp(argv[i], "--version") == 0) {
            std::printf("pyrolux %s\n", PYROLUX_VERSION);
            return 0;
        }
    }
    QApplication app(argc, argv);
    // The application's title. (A display name would be appended to every window
    // title on X11, so none is set.)
    QApplication::setApplicationName("Pyrolux");
    QApplication::setApplicationVersion(PYROLUX_VERSION);
    // The desktop entry and icon of an installed program: the desktop matches the
    // window to its entry, and the window shows the icon where the theme has it.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.pyrolux.Pyrolux"));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("org.pyrolux.Pyrolux")));
    std::optional<std::filesystem::path> picture;
    if (!ReadPictureArgument(QApplication::arguments(), picture)) return 2;

    // Qt's catalogue "qt_<language>" loads those of its modules (qtbase_ru and the
    // rest). Without the catalogues installed, Qt's dialogs stay in English.
    QTranslator qtTexts;
    const pyrolux::TIniFile settings(pyrolux::SettingsFilePath());
    const QString language = QtLanguageOf(settings.ReadString("Language", "Lang", "rus"));
    if (!language.isEmpty() && qtTexts.load(QStringLiteral("qt_") + language,
                                            QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTexts);

    pyrolux::TQtDialogs dialogs;
    pyrolux::TSteadyClock clock;
    pyrolux::TDesktopUrlOpener opener;
    pyrolux::TForm1 form1({dialogs, clock, opener});
    dialogs.SetParent(&form1);
    form1.show();
    // Opened from the message loop, so that a message about the file has the window
    // behind it.
    if (picture)
        QTimer::singleShot(0, &form1,
                           [&] { form1.Command([&] { form1.OpenPictureFile(*picture); }); });
    int result = QApplication::exec();
    form1.Command([&] { form1.FormDestroy(); });
    return result;
}
