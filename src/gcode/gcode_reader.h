#pragma once
// Reading a G-code program back, line by line, as the post-processors write it.
//
// The reader streams the file through a fixed buffer, so a program of any size costs
// the same memory. Each line becomes one GcodeBlock: the words it holds, checked on
// their own (a word the machine model does not know is an error, never skipped).
// What the words mean together over the program (modes, positions, the tool) is the
// machine model's business.
//
// The language read:
//   - words: a letter (either case) and a decimal number (sign, digits, an optional
//     point; no exponent); blanks may stand between words and between a letter and its
//     number;
//   - G0 G1 (motion), G4 (dwell, with P), G20 G21 (inch, mm), G90 G91 (absolute,
//     relative), and G17 G40 G49 G54 G61 G64 G80 G94, which change nothing for a
//     straight-line dot program and are taken as they come (G64 may carry a P);
//   - M3 M4 M5 (tool on, on, off), M2 M30 (program end), M7 M8 M9 (coolant, air);
//   - M67 and M68 with E and Q: an analog output set with the next move or at once
//     (LinuxCNC drives a laser's power through one);
//   - X Y Z F S P, and N (a line number) at the start of a line;
//   - comments "( ... )" inside a line and ";" to its end; blank lines; a line
//     starting with "%" (the tape mark) is skipped.
// Lines end in LF, CR LF or CR.
//
// Errors are pyrolux::Error with the line number: `line 12: unknown word "G2"`.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "core/error.h"

namespace pyrolux {

// A file that is not G-code text at all: binary bytes, or characters that make no
// G-code word.
class GcodeSyntaxError : public Error {
public:
    using Error::Error;
};

// The words of one line that the machine model uses.
struct GcodeBlock {
    enum Word : std::uint32_t {
        kX = 1u << 0,
        kY = 1u << 1,
        kZ = 1u << 2,
        kF = 1u << 3,
        kS = 1u << 4,
        kP = 1u << 5,
    };
    enum class Motion : std::int8_t { None, Rapid, Feed };                // G0, G1
    enum class Units : std::int8_t { None, Inch, Millimetre };            // G20, G21
    enum class Distance : std::int8_t { None, Absolute, Relative };       // G90, G91
    enum class Tool : std::int8_t { None, OnClockwise, OnCounter, Off };  // M3, M4, M5

    std::int64_t line = 0;  // from 1
    std::uint32_t words = 0;
    Motion motion = Motion::None;
    Units units = Units::None;
    Distance distance = Distance::None;
    Tool tool = Tool::None;
    bool dwell = false;       // G4: wait P (its unit is the machine's)
    bool programEnd = false;  // M2, M30
    // M67 (with the line's move) or M68 (at once): analog output number E gets Q.
    bool analogOutput = false;
    int output = 0;
    double outputValue = 0;
    double x = 0, y = 0, z = 0, f = 0, s = 0, p = 0;

    bool Has(Word w) const { return (words & w) != 0; }
    bool HasAxis() const { return (words & (kX | kY | kZ)) != 0; }
};

// Parses one line (without its line end) into `block`; returns false for a line with
// no words (blank, comment, tape mark). `lineNumber` goes into the block and into the
// messages.
bool ParseGcodeLine(std::string_view line, std::int64_t lineNumber, GcodeBlock& block);

// Reads a program file line by line.
class GcodeFileReader {
public:
    // Opens the file; a file that cannot be opened raises its system message.
    explicit GcodeFileReader(const std::filesystem::path& path);
    ~GcodeFileReader();
    GcodeFileReader(const GcodeFileReader&) = delete;
    GcodeFileReader& operator=(const GcodeFileReader&) = delete;

    // The next line that holds words; false at the end of the file.
    bool Next(GcodeBlock& block);

    std::uint64_t Size() const { return size_; }           // the file's size in bytes
    std::uint64_t BytesRead() const { return consumed_; }  // the lines handed out so far
    std::int64_t Lines() const { return lineNumber_; }

    // The longest line the reader takes; a longer one is no G-code.
    static constexpr std::size_t kMaxLine = 1 << 20;

private:
    bool FillBuffer();

    int fd_ = -1;
    std::unique_ptr<char[]> buffer_;
    std::size_t capacity_ = 0;
    std::size_t begin_ = 0;  // the unread part of the buffer
    std::size_t end_ = 0;
    bool eof_ = false;
    bool lastWasCr_ = false;  // a CR ended the last line: an LF right after belongs to it
    std::uint64_t size_ = 0;
    std::uint64_t consumed_ = 0;
    std::int64_t lineNumber_ = 0;
};

}  // namespace pyrolux
