// The program entry: the application titled "Pyrolux", Qt's own texts (the buttons and
// labels of its dialogs) in the interface language, the main window (whose creation
// runs the start-up sequence, and which makes the About and progress windows after
// it), the message loop until the main window closes, then the shut-down sequence.

#include <string>

#include <QApplication>
#include <QLibraryInfo>
#include <QString>
#include <QTranslator>

#include "core/clock.h"
#include "core/inifile.h"
#include "core/program_folder.h"
#include "window/dialogs.h"
#include "window/form1.h"
#include "window/web_links.h"

namespace {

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
    QApplication app(argc, argv);
    // The application's title. (A display name would be appended to every window
    // title on X11, so none is set.)
    QApplication::setApplicationName("Pyrolux");

    // Qt's catalogue "qt_<language>" loads those of its modules (qtbase_ru and the
    // rest). Without the catalogues installed, Qt's dialogs stay in English.
    QTranslator qtTexts;
    const pyrolux::TIniFile settings(pyrolux::SettingsFilePath());
    const QString language = QtLanguageOf(settings.ReadString("Language", "Lang", "rus"));
    if (!language.isEmpty() &&
        qtTexts.load(QStringLiteral("qt_") + language, QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTexts);

    pyrolux::TQtDialogs dialogs;
    pyrolux::TSteadyClock clock;
    pyrolux::TDesktopUrlOpener opener;
    pyrolux::TForm1 form1({dialogs, clock, opener});
    dialogs.SetParent(&form1);
    form1.show();
    int result = QApplication::exec();
    form1.Command([&] { form1.FormDestroy(); });
    return result;
}
