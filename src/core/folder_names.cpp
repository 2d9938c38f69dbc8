#include "core/folder_names.h"

#include <algorithm>
#include <cstddef>
#include <system_error>
#include <utility>

#include <QString>

namespace pyrolux {

std::vector<std::string> FolderListNames(const std::filesystem::path& folder) {
    return FolderListNames(std::vector<std::filesystem::path>{folder});
}

std::vector<std::string> FolderListNames(const std::vector<std::filesystem::path>& folders) {
    std::vector<QString> names;
    for (const std::filesystem::path& folder : folders) {
        const std::size_t earlier = names.size();
        const auto givenBefore = [&](const QString& name) {
            return std::find(names.begin(), names.begin() + static_cast<std::ptrdiff_t>(earlier),
                             name) != names.begin() + static_cast<std::ptrdiff_t>(earlier);
        };
        std::error_code ec;
        std::filesystem::directory_iterator it(folder, ec), end;
        for (; !ec && it != end; it.increment(ec)) {
            std::string file = it->path().filename().string();
            if (file.empty() || file.front() == '.') continue;
            std::error_code kindError;
            if (it->is_directory(kindError)) continue;
            QString name = QString::fromStdString(file.substr(0, file.find('.')));
            if (!givenBefore(name)) names.push_back(std::move(name));
        }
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
