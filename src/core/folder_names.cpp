#include "core/folder_names.h"

#include <algorithm>
#include <system_error>

#include <QString>

namespace pyrolux {

std::vector<std::string> FolderListNames(const std::filesystem::path& folder) {
    std::vector<QString> names;
    std::error_code ec;
    std::filesystem::directory_iterator it(folder, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        std::string file = it->path().filename().string();
        if (file.empty() || file.front() == '.') continue;
        std::error_code kindError;
        if (it->is_directory(kindError)) continue;
        names.push_back(QString::fromStdString(file.substr(0, file.find('.'))));
    }
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        int byLetters = QString::compare(a, b, Qt::CaseInsensitive);
        return byLetters != 0 ? byLetters < 0 : a < b;
    });
    std::vector<std::string> result;
    result.reserve(names.size());
    for (const QString& name : names) result.push_back(name.toStdString());
    return result;
}

}  // namespace pyrolux
