#pragma once
// GcodeOutputFile: the G-code file of one generation, streamed to the disk.
//
// Lines are collected in a fixed buffer that goes to the file whenever it fills, so
// memory stays the same however long the program gets. The file is written under a
// temporary name beside the target and takes the target's name only in Commit(): a
// generation that fails or is cancelled leaves no file behind, and never a truncated
// program under the name the user asked for; a killed job leaves nothing (see
// atomic_file.h). An existing file of that name is replaced by the commit, unless it is
// write-protected or not a regular file (a folder, a device such as /dev/null, a FIFO):
// that is refused at once. A symbolic link is followed: the file it points to is
// replaced.
//
// Text is written as bytes, unchanged, each line followed by CR LF.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>

#include "core/atomic_file.h"

namespace pyrolux {

// Raises what creating the output file would raise for a target that cannot be
// replaced (a folder, a device, a FIFO, a write-protected file), so that a command can
// refuse it before its job starts.
void CheckOutputFile(const std::filesystem::path& target);

// Where the lines of a scan go: the output file, a chunk of it, or nowhere.
class GcodeLineWriter {
public:
    virtual ~GcodeLineWriter() = default;
    // Writes the text and CR LF. A text holding line breaks is written as it is.
    virtual void WriteLine(std::string_view text) = 0;
};

// A writer that drops what it is given.
class DiscardedLines final : public GcodeLineWriter {
public:
    void WriteLine(std::string_view) override {}
};

// Collects lines in a fixed buffer and hands it to a sink whenever it fills.
class LineBuffer {
public:
    LineBuffer();
    template <typename Sink>
    void WriteLine(std::string_view text, Sink&& sink) {
        constexpr std::string_view kLineEnd = "\r\n";
        if (used_ + text.size() + kLineEnd.size() > kSize) {
            Flush(sink);
            // A line longer than the buffer goes to the sink directly.
            if (text.size() + kLineEnd.size() > kSize) {
                sink(text);
                text = {};
            }
        }
        Put(text);
        Put(kLineEnd);
    }
    std::size_t Used() const { return used_; }
    template <typename Sink>
    void Flush(Sink&& sink) {
        if (used_ > 0) sink(std::string_view(buffer_.get(), used_));
        used_ = 0;
    }

private:
    static constexpr std::size_t kSize = 1 << 16;
    void Put(std::string_view bytes);
    std::unique_ptr<char[]> buffer_;
    std::size_t used_ = 0;
};

class GcodeChunkFile;

class GcodeOutputFile final : public GcodeLineWriter {
public:
    // Creates the temporary file; raises "Cannot create file "<path>". <reason>" (for a
    // write-protected file of that name: "Permission denied").
    explicit GcodeOutputFile(const std::filesystem::path& target);
    ~GcodeOutputFile();

    // Writes the text and CR LF. A text holding line breaks is written as it is.
    void WriteLine(std::string_view text) override;

    // Writes what the chunk holds from byte `offset` on.
    void Append(GcodeChunkFile& chunk, std::uint64_t offset = 0);

    // Writes what is buffered and gives the file its name. Raises "Cannot write file
    // "<path>". <reason>" when the disk refuses.
    void Commit();

    const std::filesystem::path& Target() const { return file_.Target(); }

private:
    void Write(std::string_view bytes);
    void Flush();
    [[noreturn]] void WriteFailed(const std::system_error& e) const;

    TPendingFile file_;
    LineBuffer buffer_;
};

// A part of a program written by another thread, to be appended to the output file in
// its place: an unnamed file in the output's folder (the disk that must hold the
// program anyway; never memory), gone when the object goes or the process ends. Where
// the file system makes no unnamed files, a hidden file is created and removed at once.
// Failures raise "Cannot write file "<target>". <reason>", naming the program.
class GcodeChunkFile final : public GcodeLineWriter {
public:
    explicit GcodeChunkFile(const std::filesystem::path& target);
    ~GcodeChunkFile() override;
    GcodeChunkFile(const GcodeChunkFile&) = delete;
    GcodeChunkFile& operator=(const GcodeChunkFile&) = delete;

    void WriteLine(std::string_view text) override;
    // The bytes written so far.
    std::uint64_t Size() const { return size_ + buffer_.Used(); }
    // Drops what was written.
    void Clear();

private:
    friend class GcodeOutputFile;
    // Writes out what is buffered, then hands the content to `sink` block by block.
    template <typename Sink>
    void ReadBack(std::uint64_t offset, Sink&& sink);
    void Write(std::string_view bytes);
    void Flush();
    [[noreturn]] void Failed(int error) const;

    std::filesystem::path target_;
    int fd_ = -1;
    std::uint64_t size_ = 0;
    LineBuffer buffer_;
};

}  // namespace pyrolux
