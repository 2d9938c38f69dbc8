#include "gcode/gcode_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>

namespace pyrolux {
namespace {

[[noreturn]] void Fail(std::int64_t line, const std::string& what) {
    throw Error("line " + std::to_string(line) + ": " + what);
}

[[noreturn]] void NotGcode(std::int64_t line, const std::string& what) {
    throw GcodeSyntaxError("line " + std::to_string(line) + ": " + what);
}

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\f' || c == '\v'; }

// A byte that no text file holds: the file is something else.
bool IsBinary(unsigned char c) { return (c < 0x20 && !IsBlank(static_cast<char>(c))) || c == 0x7f; }

// Plain ASCII that a message may quote.
bool IsPrintable(char c) { return c > ' ' && c < 0x7f; }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Powers of ten that a double holds exactly: a decimal of at most 15 digits is then
// one correctly rounded division, the same double that a full conversion gives.
constexpr double kExactPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                   1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                   1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The number that starts at line[i]: an optional sign, digits and an optional point
// with more digits (at least one digit in all). Moves i past it; false when no number
// stands there.
bool ReadNumber(std::string_view line, std::size_t& i, double& value) {
    std::size_t j = i;
    bool negative = false;
    if (j < line.size() && (line[j] == '+' || line[j] == '-')) negative = line[j++] == '-';
    const std::size_t from = j;
    std::uint64_t mantissa = 0;
    int digits = 0, fraction = 0;
    bool point = false;
    for (; j < line.size(); ++j) {
        const char c = line[j];
        if (IsDigit(c)) {
            if (digits < 19) mantissa = mantissa * 10 + static_cast<std::uint64_t>(c - '0');
            if (mantissa != 0 || point) ++digits;
            if (point) ++fraction;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    const std::size_t length = j - from;
    if (length == 0 || (point && length == 1)) return false;
    if (digits <= 15 && fraction <= 22) {
        value = static_cast<double>(mantissa);
        if (fraction > 0) value /= kExactPowers[fraction];
    } else {
        // Long numbers take the full conversion (the sign is not part of its input).
        const auto result = std::from_chars(line.data() + from, line.data() + j, value);
        if (result.ec != std::errc()) return false;
    }
    if (negative) value = -value;
    i = j;
    return true;
}

// The G and M codes, as tenths (G61.1 is 611), so that a code with a decimal stays exact.
int Tenths(double value) {
    if (value >= 0 && value < 1000 && value == static_cast<int>(value))
        return static_cast<int>(value) * 10;
    const double t = std::round(value * 10);
    if (std::fabs(t - value * 10) > 1e-6 || t < 0 || t > 100000) return -1;
    return static_cast<int>(t);
}

class LineParser {
public:
    LineParser(std::string_view line, std::int64_t number, GcodeBlock& block)
        : line_(line), number_(number), b_(block) {}

    bool Parse() {
        b_ = GcodeBlock{};
        b_.line = number_;
        std::size_t i = 0;
        while (i < line_.size() && IsBlank(line_[i])) ++i;
        if (i < line_.size() && line_[i] == '%') return false;
        bool any = false;
        while (i < line_.size()) {
            const char c = line_[i];
            if (IsBlank(c)) {
                ++i;
            } else if (c == ';') {
                CheckText(i + 1, line_.size());
                break;
            } else if (c == '(') {
                const std::size_t close = line_.find(')', i);
                if (close == std::string_view::npos)
                    Fail(number_, "the comment \"(\" is not closed");
                CheckText(i + 1, close);
                i = close + 1;
            } else if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
                const std::size_t start = i++;
                while (i < line_.size() && IsBlank(line_[i])) ++i;
                double value = 0;
                if (!ReadNumber(line_, i, value))
                    NotGcode(number_, Quoted(line_.substr(start, 1)) + " has no number");
                Word(static_cast<char>(c & ~0x20), value, line_.substr(start, i - start), any);
                any = true;
            } else if (IsBinary(static_cast<unsigned char>(c))) {
                NotGcode(number_, "binary data, not G-code text");
            } else if (!IsPrintable(c)) {
                NotGcode(number_, "bytes that are not G-code text");
            } else {
                std::size_t end = i + 1;
                while (end < line_.size() && end - i < 16 && IsPrintable(line_[end]) &&
                       !IsBlank(line_[end]))
                    ++end;
                NotGcode(number_, Quoted(line_.substr(i, end - i)) + " is not G-code");
            }
        }
        if (any) Check();
        return any;
    }

private:
    // Comments may hold any text, but not the bytes of a binary file.
    void CheckText(std::size_t from, std::size_t to) const {
        for (std::size_t k = from; k < to; ++k)
            if (IsBinary(static_cast<unsigned char>(line_[k])))
                NotGcode(number_, "binary data, not G-code text");
    }

    void Once(std::string_view& earlier, std::string_view word) {
        if (!earlier.empty())
            Fail(number_, Quoted(earlier) + " and " + Quoted(word) + " in one line");
        earlier = word;
    }

    void Value(GcodeBlock::Word w, double& slot, double value, std::string_view word) {
        if (b_.Has(w))
            Fail(number_, "two " + std::string(word.substr(0, 1)) + " words in one line");
        b_.words |= w;
        slot = value;
    }

    // A word whose meaning depends on the others of the line (P, E, Q).
    void Later(std::string_view& seen, double& slot, double value, std::string_view word) {
        if (!seen.empty())
            Fail(number_, "two " + std::string(word.substr(0, 1)) + " words in one line");
        seen = word;
        slot = value;
    }

    void Word(char letter, double value, std::string_view word, bool notFirst) {
        switch (letter) {
            case 'G': return GWord(value, word);
            case 'M': return MWord(value, word);
            case 'X': return Value(GcodeBlock::kX, b_.x, value, word);
            case 'Y': return Value(GcodeBlock::kY, b_.y, value, word);
            case 'Z': return Value(GcodeBlock::kZ, b_.z, value, word);
            case 'F':
                if (value < 0) Fail(number_, "negative feed " + Quoted(word));
                return Value(GcodeBlock::kF, b_.f, value, word);
            case 'S':
                if (value < 0) Fail(number_, "negative power " + Quoted(word));
                return Value(GcodeBlock::kS, b_.s, value, word);
            case 'P': return Later(p_, pValue_, value, word);
            case 'E': return Later(e_, eValue_, value, word);
            case 'Q': return Later(q_, qValue_, value, word);
            case 'N':
                if (notFirst) Fail(number_, Quoted(word) + " is not at the start of the line");
                if (value < 0 || value != std::floor(value))
                    Fail(number_, "bad line number " + Quoted(word));
                return;
            default: Fail(number_, "unknown word " + Quoted(word));
        }
    }

    void GWord(double value, std::string_view word) {
        switch (Tenths(value)) {
            case 0:
                Once(motion_, word);
                b_.motion = GcodeBlock::Motion::Rapid;
                return;
            case 10:
                Once(motion_, word);
                b_.motion = GcodeBlock::Motion::Feed;
                return;
            case 40:
                Once(dwell_, word);
                b_.dwell = true;
                return;
            case 200:
                Once(units_, word);
                b_.units = GcodeBlock::Units::Inch;
                return;
            case 210:
                Once(units_, word);
                b_.units = GcodeBlock::Units::Millimetre;
                return;
            case 900:
                Once(distance_, word);
                b_.distance = GcodeBlock::Distance::Absolute;
                return;
            case 910:
                Once(distance_, word);
                b_.distance = GcodeBlock::Distance::Relative;
                return;
            case 640:
                Once(pathMode_, word);
                blending_ = true;
                return;
            case 610: Once(pathMode_, word); return;
            // The XY plane, no cutter or tool-length offset, the first work offset, no
            // canned cycle, feed per minute: the state every dot program runs in.
            case 170:
            case 400:
            case 490:
            case 540:
            case 800:
            case 940: return;
            default: Fail(number_, "unknown word " + Quoted(word));
        }
    }

    void MWord(double value, std::string_view word) {
        switch (Tenths(value)) {
            case 30:
                Once(tool_, word);
                b_.tool = GcodeBlock::Tool::OnClockwise;
                return;
            case 40:
                Once(tool_, word);
                b_.tool = GcodeBlock::Tool::OnCounter;
                return;
            case 50:
                Once(tool_, word);
                b_.tool = GcodeBlock::Tool::Off;
                return;
            case 20:
            case 300: b_.programEnd = true; return;
            case 670:
            case 680:
                Once(analog_, word);
                b_.analogOutput = true;
                return;
            case 70:
            case 80:
            case 90: return;  // coolant or air assist: no effect on the work
            default: Fail(number_, "unknown word " + Quoted(word));
        }
    }

    // What the words of the line say together.
    void Check() {
        if (b_.dwell) {
            if (p_.empty()) Fail(number_, "G4 without its time P");
            if (b_.HasAxis() || b_.motion != GcodeBlock::Motion::None)
                Fail(number_, "a dwell (G4) and a move in one line");
            if (pValue_ < 0) Fail(number_, "negative dwell " + Quoted(p_));
            b_.words |= GcodeBlock::kP;
            b_.p = pValue_;
        } else if (!p_.empty() && !blending_) {
            Fail(number_, Quoted(p_) + " without G4");
        }
        if (b_.analogOutput) {
            if (e_.empty() || q_.empty()) Fail(number_, Quoted(analog_) + " without its E and Q");
            if (eValue_ < 0 || eValue_ > 1000 || eValue_ != std::floor(eValue_))
                Fail(number_, "bad output number " + Quoted(e_));
            if (qValue_ < 0) Fail(number_, "negative power " + Quoted(q_));
            b_.output = static_cast<int>(eValue_);
            b_.outputValue = qValue_;
        } else if (!e_.empty() || !q_.empty()) {
            Fail(number_, "unknown word " + Quoted(e_.empty() ? q_ : e_));
        }
    }

    std::string_view line_;
    std::int64_t number_;
    GcodeBlock& b_;
    // The words of one kind seen so far (two in one line are an error).
    std::string_view motion_, dwell_, units_, distance_, pathMode_, tool_, analog_, p_, e_, q_;
    double pValue_ = 0, eValue_ = 0, qValue_ = 0;
    bool blending_ = false;  // G64: its P is the path tolerance
};

}  // namespace

bool ParseGcodeLine(std::string_view line, std::int64_t lineNumber, GcodeBlock& block) {
    return LineParser(line, lineNumber, block).Parse();
}

// ---- the file ---------------------------------------------------------------------

namespace {
constexpr std::size_t kChunk = 4 << 20;

[[noreturn]] void SystemFail() { throw Error(std::strerror(errno)); }
}  // namespace

GcodeFileReader::GcodeFileReader(const std::filesystem::path& path) {
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) SystemFail();
    struct stat info {};
    if (::fstat(fd_, &info) != 0) {
        const int error = errno;
        ::close(fd_);
        errno = error;
        SystemFail();
    }
    if (S_ISDIR(info.st_mode)) {
        ::close(fd_);
        errno = EISDIR;
        SystemFail();
    }
    size_ = static_cast<std::uint64_t>(info.st_size);
    capacity_ = kChunk + kMaxLine;
    buffer_ = std::make_unique<char[]>(capacity_);
}

GcodeFileReader::~GcodeFileReader() {
    if (fd_ >= 0) ::close(fd_);
}

// Moves the unread bytes to the front and reads more behind them; false at the end.
bool GcodeFileReader::FillBuffer() {
    if (eof_) return false;
    if (begin_ > 0) {
        std::memmove(buffer_.get(), buffer_.get() + begin_, end_ - begin_);
        end_ -= begin_;
        begin_ = 0;
    }
    while (end_ < capacity_) {
        const ssize_t n = ::read(fd_, buffer_.get() + end_, std::min(kChunk, capacity_ - end_));
        if (n < 0) {
            if (errno == EINTR) continue;
            SystemFail();
        }
        if (n == 0) {
            eof_ = true;
            return false;
        }
        end_ += static_cast<std::size_t>(n);
        return true;
    }
    return true;
}

bool GcodeFileReader::Next(GcodeBlock& block) {
    for (;;) {
        if (begin_ == end_ && !FillBuffer()) return false;
        if (lastWasCr_) {
            lastWasCr_ = false;
            if (buffer_[begin_] == '\n') {
                ++begin_;
                ++consumed_;
                continue;
            }
        }
        const char* from = buffer_.get() + begin_;
        const std::size_t available = end_ - begin_;
        const char* lf = static_cast<const char*>(std::memchr(from, '\n', available));
        const char* limit = lf ? lf : from + available;
        const char* cr = static_cast<const char*>(
            std::memchr(from, '\r', static_cast<std::size_t>(limit - from)));
        const char* stop = cr ? cr : lf;
        std::size_t lineLength = 0, used = 0;
        if (stop) {
            lineLength = static_cast<std::size_t>(stop - from);
            used = lineLength + 1;
            if (cr && cr + 1 == lf) ++used;
            else if (cr && cr + 1 == from + available) lastWasCr_ = true;
        } else if (available >= kMaxLine) {
            throw GcodeSyntaxError("line " + std::to_string(lineNumber_ + 1) + " is longer than " +
                                   std::to_string(kMaxLine) + " bytes: not a G-code program");
        } else if (FillBuffer()) {
            continue;  // the line goes on in the part just read
        } else {
            lineLength = used = available;  // the last line, without a line end
        }
        if (lineLength > kMaxLine)
            throw GcodeSyntaxError("line " + std::to_string(lineNumber_ + 1) + " is longer than " +
                                   std::to_string(kMaxLine) + " bytes: not a G-code program");
        const std::string_view line(from, lineLength);
        begin_ += used;
        consumed_ += used;
        ++lineNumber_;
        if (ParseGcodeLine(line, lineNumber_, block)) return true;
    }
}

}  // namespace pyrolux
