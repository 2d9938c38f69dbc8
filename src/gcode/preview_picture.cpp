#include "gcode/preview_picture.h"

#include <cstring>
#include <string>
#include <system_error>

#include <QBuffer>
#include <QByteArray>

#include "core/atomic_file.h"
#include "core/error.h"

namespace pyrolux {

QImage BurnImage(const BurnPicture& picture) {
    if (picture.width <= 0 || picture.height <= 0) return {};
    QImage image(picture.width, picture.height, QImage::Format_Grayscale8);
    if (image.isNull())
        throw Error("not enough memory for a picture of " + std::to_string(picture.width) + " x " +
                    std::to_string(picture.height) + " dots");
    const auto width = static_cast<std::size_t>(picture.width);
    for (int row = 0; row < picture.height; ++row)
        std::memcpy(image.scanLine(row),
                    picture.grey.data() + static_cast<std::size_t>(row) * width, width);
    return image;
}

void SaveBurnPng(const BurnPicture& picture, const std::filesystem::path& path) {
    QImage image = BurnImage(picture);
    if (image.isNull()) {
        image = QImage(1, 1, QImage::Format_Grayscale8);
        image.fill(255);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Light compression: a photo's dots hardly compress more at the higher levels,
    // which take several times as long.
    constexpr int kFastCompression = 80;
    if (!image.save(&buffer, "PNG", kFastCompression))
        throw Error("the picture could not be made into a PNG");
    try {
        ReplaceFileContent(
            path, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    } catch (const std::system_error& e) {
        throw Error(path.string() + ": " + e.code().message());
    }
}

}  // namespace pyrolux
