#include "gcode/output_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "core/error.h"

namespace pyrolux {
namespace {

// "not a regular file" reads as the sentence after the file's name.
std::string Capitalised(std::string text) {
    if (!text.empty() && text[0] >= 'a' && text[0] <= 'z')
        text[0] = static_cast<char>(text[0] - 'a' + 'A');
    return text;
}

[[noreturn]] void CannotCreate(const std::filesystem::path& target, const std::error_code& reason) {
    throw Error("Cannot create file \"" + target.string() + "\". " + Capitalised(reason.message()));
}

TPendingFile CreateFile(const std::filesystem::path& target) {
    CheckOutputFile(target);
    try {
        return TPendingFile(target, 0666);
    } catch (const std::system_error& e) {
        CannotCreate(target, e.code());
    }
}

}  // namespace

void CheckOutputFile(const std::filesystem::path& target) {
    try {
        // The folder must be there to hold the file.
        const std::filesystem::path resolved = ReplacementTarget(target);
        const std::filesystem::path folder =
            resolved.has_parent_path() ? resolved.parent_path() : ".";
        struct stat info {};
        if (::stat(folder.c_str(), &info) != 0)
            CannotCreate(target, std::error_code(errno, std::generic_category()));
        if (!S_ISDIR(info.st_mode))
            CannotCreate(target, std::make_error_code(std::errc::not_a_directory));
    } catch (const std::system_error& e) {
        CannotCreate(target, e.code());
    }
    // A write-protected program is not replaced, although the rename would be allowed:
    // it was protected to be kept.
    if (WriteProtected(target))
        CannotCreate(target, std::make_error_code(std::errc::permission_denied));
}

GcodeOutputFile::GcodeOutputFile(const std::filesystem::path& target)
    : file_(CreateFile(target)), buffer_(new char[kBufferSize]) {}

GcodeOutputFile::~GcodeOutputFile() = default;

void GcodeOutputFile::WriteLine(std::string_view text) {
    constexpr std::string_view kLineEnd = "\r\n";
    if (used_ + text.size() + kLineEnd.size() > kBufferSize) {
        Flush();
        // A line longer than the buffer goes to the file directly.
        if (text.size() + kLineEnd.size() > kBufferSize) {
            try {
                file_.Write(text);
            } catch (const std::system_error& e) {
                WriteFailed(e);
            }
            text = {};
        }
    }
    if (!text.empty()) {
        std::memcpy(buffer_.get() + used_, text.data(), text.size());
        used_ += text.size();
    }
    std::memcpy(buffer_.get() + used_, kLineEnd.data(), kLineEnd.size());
    used_ += kLineEnd.size();
}

void GcodeOutputFile::Flush() {
    try {
        file_.Write(std::string_view(buffer_.get(), used_));
    } catch (const std::system_error& e) {
        WriteFailed(e);
    }
    used_ = 0;
}

void GcodeOutputFile::Commit() {
    Flush();
    try {
        file_.Commit();
    } catch (const std::system_error& e) {
        WriteFailed(e);
    }
}

void GcodeOutputFile::WriteFailed(const std::system_error& e) const {
    throw Error("Cannot write file \"" + Target().string() + "\". " +
                Capitalised(e.code().message()));
}

}  // namespace pyrolux
