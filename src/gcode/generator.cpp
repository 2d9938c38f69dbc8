#include "gcode/generator.h"

#include <array>
#include <utility>

#include "core/error.h"
#include "core/numbers.h"
#include "core/text_encoding.h"
#include "gcode/frame.h"
#include "gcode/output_file.h"
#include "gcode/postprocessor_file.h"
#include "gcode/scan_order.h"

namespace pyrolux {
namespace {

// Lets the observer keep the window alive without paying for it per pixel: the clock is
// read every kPixelsPerClockRead calls, and KeepAlive runs once kKeepAliveIntervalMs
// have passed since its last run.
class KeepAliveTicker {
public:
    KeepAliveTicker(GenerationObserver& observer, const TClock& clock)
        : observer_(observer), clock_(clock), last_(clock.TickCount()) {}

    void Tick() {
        if (--countdown_ > 0) return;
        countdown_ = kPixelsPerClockRead;
        const std::uint64_t now = clock_.TickCount();
        if (now - last_ < kKeepAliveIntervalMs) return;
        last_ = now;
        if (!observer_.KeepAlive()) throw GenerationCancelled();
    }

private:
    GenerationObserver& observer_;
    const TClock& clock_;
    std::uint64_t last_;
    int countdown_ = kPixelsPerClockRead;
};

// Brackets the scan with ProgressStarted and ProgressFinished; the progress window
// closes also when the generation stops half-way.
class ProgressScope {
public:
    ProgressScope(GenerationObserver& observer, int maximum) : observer_(observer) {
        observer_.ProgressStarted(maximum);
    }
    ~ProgressScope() {
        try {
            Finish();
        } catch (...) {
            // Already leaving because of an error or a cancel, which is what gets reported.
        }
    }
    void Finish() {
        if (std::exchange(open_, false)) observer_.ProgressFinished();
    }

private:
    GenerationObserver& observer_;
    bool open_ = true;
};

// The calls of one generation into the script and out to the file.
class Scan {
public:
    Scan(ScriptHost& host, GcodeOutputFile& out, TQuickPixels& pixels, GenerationObserver& observer,
         KeepAliveTicker& ticker, bool sixteenBit)
        : host_(host),
          out_(out),
          pixels_(pixels),
          observer_(observer),
          ticker_(ticker),
          sixteenBit_(sixteenBit) {}

    std::int64_t Points() const { return points_; }

    // The zero-point variants: serpentine rows, progress after every second row.
    void ZeroPointScan(ZeroPoint zero, const PictureGeometry& g) {
        const ScanOrder order = ScanOrderFor(zero);
        for (int k = 0; k < g.h; ++k) {
            const int row = PictureRow(order, k, g.h);
            const double y = RowY(zero, g, k);
            const bool leftToRight = RowRunsLeftToRight(order, k);
            for (int i = 0; i < g.w; ++i) {
                const int c = leftToRight ? i : g.w - 1 - i;
                if (GetPixel(ColumnX(zero, g, c), y, Value(c, row))) ++points_;
            }
            if ((k + 1) % 2 == 0) Progress(k + 1);
        }
    }

    // Nichrome mode: every row from the right, after a lead-in call that is written but
    // not counted; progress after every row.
    void NichromeScan(const PictureGeometry& g) {
        const ScanOrder order = NichromeScanOrder();
        const double leadInX = NichromeLeadInX(g);
        for (int k = 0; k < g.h; ++k) {
            const int row = PictureRow(order, k, g.h);
            const double y = NichromeY(g, k);
            GetPixel(leadInX, y, kNichromeLeadInValue);
            for (int c = g.w - 1; c >= 0; --c) {
                if (GetPixel(NichromeX(g, c), y, Value(c, row))) ++points_;
            }
            Progress(k + 1);
        }
    }

    // One rapid move, the script's LASER_CUT line, then four feed moves per pass. The
    // feed rate is converted anew for every move that takes it.
    void ContourCut(const GcodeJob& job, const PictureGeometry& g, const std::string& laserCut) {
        std::int32_t passes = StrToInt(job.passes);
        const ContourMoves moves = ContourMovesFor(job.zeroPoint, g);
        args_[0] = moves.rapidX;
        args_[1] = moves.rapidY;
        args_[2] = moves.rapidTakesFeed ? StrToInt(job.feedRate) : 0;
        Call("RAPID_MOVE");
        out_.WriteLine(laserCut);
        while (passes > 0) {
            for (const auto& target : moves.feedTargets) {
                args_[0] = target[0];
                args_[1] = target[1];
                args_[2] = StrToInt(job.feedRate);
                Call("FEED_MOVE");
            }
            --passes;
        }
    }

private:
    std::int32_t Value(int c, int row) const {
        const TColor color = pixels_.ReadPixel(c, row) & 0xFFFFFF;
        return static_cast<std::int32_t>(sixteenBit_ ? color / 256 : color / 65536);
    }

    bool GetPixel(double x, double y, std::int32_t value) {
        args_[0] = x;
        args_[1] = y;
        args_[2] = value;
        return Call("GetPixel");
    }

    // Runs the procedure with the arguments set, writes a non-empty result, and gives
    // the window its turn when it is due.
    bool Call(std::string_view procedure) {
        const std::string_view text = host_.Run(procedure, args_);
        const bool written = !text.empty();
        if (written) out_.WriteLine(text);
        ticker_.Tick();
        return written;
    }

    void Progress(int rowsDone) {
        if (!observer_.ProgressChanged(rowsDone)) throw GenerationCancelled();
    }

    ScriptHost& host_;
    GcodeOutputFile& out_;
    TQuickPixels& pixels_;
    GenerationObserver& observer_;
    KeepAliveTicker& ticker_;
    const bool sixteenBit_;
    std::array<ScriptArg, 3> args_{std::int32_t{0}, std::int32_t{0}, std::int32_t{0}};
    std::int64_t points_ = 0;
};

// Writes the program into the file and names it; returns the point count.
std::int64_t WriteProgram(const GcodeJob& job, const PictureGeometry& g,
                          const PostprocessorSettings& settings,
                          const std::filesystem::path& target, TQuickPixels& pixels,
                          ScriptHost& host, GenerationObserver& observer, const TClock& clock) {
    GcodeOutputFile out(target);
    ProgressScope progress(observer, g.h - 1);
    KeepAliveTicker ticker(observer, clock);
    Scan scan(host, out, pixels, observer, ticker, settings.SixteenBit());
    if (settings.Nichrome()) {
        out.WriteLine(host.Eval("StartNC"));
        scan.NichromeScan(g);
    } else {
        host.AddCode(MarkerStatement(job.zeroPoint, g));
        out.WriteLine(host.Eval("StartNC"));
        scan.ZeroPointScan(job.zeroPoint, g);
        if (job.contourCut) scan.ContourCut(job, g, settings.laserCut);
    }
    progress.Finish();
    out.WriteLine(host.Eval("EndNC"));
    out.Commit();
    return scan.Points();
}

}  // namespace

std::vector<std::string> ParameterStatements(const GcodeJob& job, int width, int height) {
    // The integers go in their decimal form: a field's text becomes script code, so
    // nothing but a number may pass (a feed rate "300: Do: Loop" would run).
    const std::string burnTime = IntToStr(StrToInt(job.burnTime));
    const std::string feedRate = IntToStr(StrToInt(job.feedRate));
    const std::string passes = IntToStr(StrToInt(job.passes));
    return {
        "Feedrate =" + feedRate,
        "Burn_time =" + burnTime,
        "Image_Width =" + std::to_string(width),
        "Image_Height =" + std::to_string(height),
        "Pixel_Size =" + job.dotSize,
        "LaserPower =" + std::to_string(job.laserPower),
        std::string("CutContur =") + (job.contourCut ? "-1" : "0"),
        "CutVal =" + passes,
    };
}

void CheckFileExtension(std::string_view extension) {
    const bool separator = extension.find_first_of("/\\") != std::string_view::npos;
    const bool nul = extension.find('\0') != std::string_view::npos;
    if (separator || nul || extension.find("..") != std::string_view::npos)
        throw Error("The post-processor's FILE_EXTENSION \"" + VisibleText(extension) +
                    "\" is not a file name extension: it may hold no \"/\", \"\\\", \"..\" or NUL");
}

PostprocessorSettings EvaluatePostprocessorSettings(ScriptHost& host) {
    PostprocessorSettings settings;
    settings.fileExtension = host.Eval("FILE_EXTENSION");
    settings.description = host.Eval("DESCRIPTION");
    settings.colorMode = host.Eval("COLOR_MODE");
    settings.laserCut = host.Eval("LASER_CUT");
    settings.nihromMode = host.Eval("NIHROM_MODE");
    return settings;
}

GenerationResult GenerateGcode(const GcodeJob& job, const std::filesystem::path& script,
                               GenerationPictures pictures, ScriptHost& host,
                               GenerationObserver& observer, const TClock& clock) {
    GenerationResult result;
    try {
        int w = 0;
        int h = 0;
        // The file is rewritten only once the script has loaded without an error.
        LoadPostprocessorFile(script, [&](const std::string& text) {
            if (&pictures.source != &pictures.work) pictures.source = pictures.work;
            pictures.sourcePixels.Attach(pictures.source);

            w = pictures.source.Width();
            h = pictures.source.Height();
            StrToFloat(job.dotSize);
            const std::vector<std::string> statements = ParameterStatements(job, w, h);

            host.SetLanguage("VBScript");
            for (const std::string& statement : statements) host.AddCode(statement);
            host.AddCode(text);
        });
        const PictureGeometry g(w, h, StrToFloat(job.dotSize));
        result.settings = EvaluatePostprocessorSettings(host);
        CheckFileExtension(result.settings.fileExtension);

        const std::optional<std::filesystem::path> target =
            observer.ChooseOutputFile(result.settings);
        if (!target) return result;

        const std::uint64_t start = clock.TickCount();
        result.pointCount = WriteProgram(job, g, result.settings, *target, pictures.sourcePixels,
                                         host, observer, clock);
        const std::uint64_t elapsed = clock.TickCount() - start;

        result.outcome = GenerationOutcome::Written;
        result.outputFile = *target;
        result.summary.fileName = target->filename().string();
        result.summary.elapsedMs = static_cast<std::int64_t>(elapsed);
        result.summary.points = result.pointCount - h + 1;
        result.summary.width = w;
        result.summary.height = h;
    } catch (const GenerationCancelled&) {
        result.outcome = GenerationOutcome::Cancelled;
    }
    return result;
}

}  // namespace pyrolux
