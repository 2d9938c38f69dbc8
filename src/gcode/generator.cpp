#include "gcode/generator.h"

#include <sched.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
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

// VBScript's "Out of memory".
constexpr int kOutOfMemory = 7;

// What a scan does after each call and each row besides calling the script: on the
// calling thread it keeps the window alive and reports the progress, on a worker it
// counts the rows for that progress.
class ScanPacer {
public:
    virtual ~ScanPacer() = default;
    virtual void Tick() {}
    // Scan row k is done.
    virtual void RowDone(int k) { (void)k; }
};

// The calls of a scan into one script host and out to a writer.
class RowScan {
public:
    RowScan(ScriptHost& host, const TQuickPixels& pixels, const PictureGeometry& g, ZeroPoint zero,
            const PostprocessorSettings& settings)
        : host_(host),
          pixels_(pixels),
          g_(g),
          zero_(zero),
          sixteenBit_(settings.SixteenBit()),
          nichrome_(settings.Nichrome()) {}

    std::int64_t Points() const { return points_; }

    // Scan rows kFrom to kTo - 1. With a zero point the rows run serpentine; in
    // nichrome mode every row runs from the right after a lead-in call that is written
    // but not counted.
    void Rows(int kFrom, int kTo, GcodeLineWriter& out, ScanPacer& pacer) {
        out_ = &out;
        pacer_ = &pacer;
        if (nichrome_) {
            const ScanOrder order = NichromeScanOrder();
            const double leadInX = NichromeLeadInX(g_);
            for (int k = kFrom; k < kTo; ++k) {
                const int row = PictureRow(order, k, g_.h);
                const double y = NichromeY(g_, k);
                GetPixel(leadInX, y, kNichromeLeadInValue);
                for (int c = g_.w - 1; c >= 0; --c) {
                    if (GetPixel(NichromeX(g_, c), y, Value(c, row))) ++points_;
                }
                pacer.RowDone(k);
            }
            return;
        }
        const ScanOrder order = ScanOrderFor(zero_);
        for (int k = kFrom; k < kTo; ++k) {
            const int row = PictureRow(order, k, g_.h);
            const double y = RowY(zero_, g_, k);
            const bool leftToRight = RowRunsLeftToRight(order, k);
            for (int i = 0; i < g_.w; ++i) {
                const int c = leftToRight ? i : g_.w - 1 - i;
                if (GetPixel(ColumnX(zero_, g_, c), y, Value(c, row))) ++points_;
            }
            pacer.RowDone(k);
        }
    }

    // One rapid move, the script's LASER_CUT line, then four feed moves per pass. The
    // feed rate is converted anew for every move that takes it.
    void ContourCut(const GcodeJob& job, const std::string& laserCut, GcodeLineWriter& out,
                    ScanPacer& pacer) {
        out_ = &out;
        pacer_ = &pacer;
        std::int32_t passes = StrToInt(job.passes);
        const ContourMoves moves = ContourMovesFor(job.zeroPoint, g_);
        args_[0] = moves.rapidX;
        args_[1] = moves.rapidY;
        args_[2] = moves.rapidTakesFeed ? StrToInt(job.feedRate) : 0;
        Call("RAPID_MOVE");
        out.WriteLine(laserCut);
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

    // Whether every pixel of scan row k gives the script white.
    bool RowIsBlank(int k) const {
        const ScanOrder order = nichrome_ ? NichromeScanOrder() : ScanOrderFor(zero_);
        const int row = PictureRow(order, k, g_.h);
        const std::int32_t white = sixteenBit_ ? 0xFFFF : 0xFF;
        for (int c = 0; c < g_.w; ++c)
            if (Value(c, row) != white) return false;
        return true;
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
    // the pacer its turn.
    bool Call(std::string_view procedure) {
        const std::string_view text = host_.Run(procedure, args_);
        const bool written = !text.empty();
        if (written) out_->WriteLine(text);
        pacer_->Tick();
        return written;
    }

    ScriptHost& host_;
    const TQuickPixels& pixels_;
    const PictureGeometry& g_;
    const ZeroPoint zero_;
    const bool sixteenBit_;
    const bool nichrome_;
    GcodeLineWriter* out_ = nullptr;
    ScanPacer* pacer_ = nullptr;
    std::array<ScriptArg, 3> args_{std::int32_t{0}, std::int32_t{0}, std::int32_t{0}};
    std::int64_t points_ = 0;
};

// The calling thread's pacer: the window's turn, and the progress after every second
// row (every row in nichrome mode) counting the rows that workers have done too.
class ObserverPacer final : public ScanPacer {
public:
    ObserverPacer(GenerationObserver& observer, KeepAliveTicker& ticker, bool nichrome)
        : observer_(observer), ticker_(ticker), nichrome_(nichrome) {}

    // Rows done elsewhere, added to the progress while they count.
    void SetOtherRows(std::function<int()> rows) { otherRows_ = std::move(rows); }

    void Tick() override { ticker_.Tick(); }
    void RowDone(int k) override {
        if (nichrome_ || (k + 1) % 2 == 0) Progress(k + 1 + (otherRows_ ? otherRows_() : 0));
    }
    void Progress(int rowsDone) {
        if (!observer_.ProgressChanged(rowsDone)) throw GenerationCancelled();
    }
    // The first rows are done: reported as RowDone would have reported them.
    void RowsFinal(int rows) {
        if (!nichrome_) rows -= rows % 2;
        if (rows > 0) Progress(rows);
    }

private:
    GenerationObserver& observer_;
    KeepAliveTicker& ticker_;
    const bool nichrome_;
    std::function<int()> otherRows_;
};

// What a module is given before its scan, in the order the generation gives it: the
// parameter statements and the script, the declared values, then (except in nichrome
// mode) MARKER and StartNC.
struct ModuleSetup {
    std::vector<std::string> statements;
    std::string script;
    std::string marker;
    bool nichrome = false;
};

void LoadModule(ScriptHost& host, const ModuleSetup& setup) {
    host.SetLanguage("VBScript");
    for (const std::string& statement : setup.statements) host.AddCode(statement);
    host.AddCode(setup.script);
}

// The module's StartNC, after MARKER where it is added.
std::string StartScan(ScriptHost& host, const ModuleSetup& setup) {
    if (!setup.nichrome) host.AddCode(setup.marker);
    return host.Eval("StartNC");
}

// The scan rows of each share: share i runs from Bound(i) to Bound(i + 1) - 1.
class Shares {
public:
    Shares(int rows, int count) : rows_(rows), count_(count) {}
    int Count() const { return count_; }
    int Bound(int i) const {
        return static_cast<int>(static_cast<std::int64_t>(rows_) * i / count_);
    }

private:
    int rows_;
    int count_;
};

// A share of the scan run on a thread of its own, in a module of its own. The module
// is set up as the first one was, then runs the last row of the share before (its
// output dropped) so that its state can be compared with the state the first module
// reaches there; then it runs its own rows into a chunk file.
class Worker {
public:
    Worker(std::unique_ptr<ScriptHost> host, const std::filesystem::path& target)
        : host_(std::move(host)), out_(target) {}
    ~Worker() { Stop(); }

    void Start(const ModuleSetup& setup, const TQuickPixels& pixels, const PictureGeometry& g,
               ZeroPoint zero, const PostprocessorSettings& settings, int from, int to) {
        try {
            thread_ = std::thread([=, this, &setup, &pixels, &g, &settings] {
                Run(setup, pixels, g, zero, settings, from, to);
                {
                    const std::lock_guard lock(doneMutex_);
                    done_ = true;
                }
                doneSignal_.notify_all();
            });
        } catch (const std::system_error&) {
            // No thread to be had: the share is left to the module before it.
            done_ = true;
        }
    }

    // Ends the work at once: the module is interrupted and the thread joined.
    void Stop() noexcept {
        stop_.store(true);
        host_->Interrupt();
        Join();
    }
    // Waits up to `timeout` for the worker to end; true when it has.
    bool WaitFor(std::chrono::milliseconds timeout) {
        std::unique_lock lock(doneMutex_);
        return doneSignal_.wait_for(lock, timeout, [this] { return done_; });
    }
    void Join() noexcept {
        if (thread_.joinable()) thread_.join();
    }

    int RowsDone() const { return rowsDone_.load(std::memory_order_relaxed); }

    // After Join. Where the share's output may be taken from: after scan row k (or
    // from its start for k = from - 1), when the module that ran the rows before is
    // in `state` there. A worker's error is taken with its output: it came later.
    struct Splice {
        std::uint64_t offset = 0;  // the chunk's bytes before the rows taken
        std::int64_t points = 0;   // the points of the share before them
    };
    std::optional<Splice> SpliceAfter(int k, const std::optional<std::string>& state) const {
        if (!ready_ || !state) return std::nullopt;
        const std::size_t index = static_cast<std::size_t>(k - (from_ - 1));
        if (index >= marks_.size() || marks_[index].state != state) return std::nullopt;
        return Splice{marks_[index].offset, marks_[index].points};
    }
    const std::exception_ptr& Error() const { return error_; }
    std::int64_t Points() const { return points_; }
    GcodeChunkFile& Output() { return out_; }
    ScriptHost& Host() { return *host_; }

private:
    // The state, the chunk's size and the points after one row of the share (or its
    // replay), kept while they take less than kMarkBytes.
    struct Mark {
        std::optional<std::string> state;
        std::uint64_t offset = 0;
        std::int64_t points = 0;
    };
    static constexpr std::size_t kMarkBytes = std::size_t{32} << 20;

    void Abandon() {
        ready_ = false;
        marks_.clear();
    }

    void MarkRow(std::int64_t points) {
        std::optional<std::string> state = host_->StateImage();
        if (!state) return;
        markBytes_ += state->size();
        if (markBytes_ > kMarkBytes) return;
        marks_.push_back({std::move(state), out_.Size(), points});
    }

    // Marks every row and counts it for the progress.
    class Recorder final : public ScanPacer {
    public:
        Recorder(Worker& worker, const RowScan& scan) : worker_(worker), scan_(scan) {}
        void RowDone(int k) override {
            if (worker_.marks_.size() == static_cast<std::size_t>(k - worker_.from_ + 1))
                worker_.MarkRow(scan_.Points());
            worker_.rowsDone_.store(k + 1 - worker_.from_, std::memory_order_relaxed);
        }

    private:
        Worker& worker_;
        const RowScan& scan_;
    };

    // Runs the row before the share, its output dropped. When that row is blank, the
    // last row before it that is not runs first: a post-processor's state (where the
    // head is, what the controller holds) is mostly what the last dots left, which a
    // blank row does not change. This is a guess that costs little; the states are
    // compared all the same.
    static void Replay(RowScan scan, int from) {
        DiscardedLines dropped;
        ScanPacer quiet;
        if (scan.RowIsBlank(from - 1)) {
            int last = from - 2;
            while (last >= 0 && scan.RowIsBlank(last)) --last;
            if (last >= 0) scan.Rows(last, last + 1, dropped, quiet);
        }
        scan.Rows(from - 1, from, dropped, quiet);
    }

    void Run(const ModuleSetup& setup, const TQuickPixels& pixels, const PictureGeometry& g,
             ZeroPoint zero, const PostprocessorSettings& settings, int from, int to) {
        from_ = from;
        // A setup or replay that fails leaves the share to be run again by the module
        // before, which then meets (or not) what the whole job meets there.
        try {
            LoadModule(*host_, setup);
            if (stop_.load()) return;
            EvaluatePostprocessorSettings(*host_);
            StartScan(*host_, setup);
            if (stop_.load()) return;
            Replay(RowScan(*host_, pixels, g, zero, settings), from);
            MarkRow(0);
            // A state that cannot be compared is never taken: the rows would be run again.
            if (marks_.empty() || stop_.load()) return;
            ready_ = true;
        } catch (...) {
            return;
        }
        try {
            RowScan scan(*host_, pixels, g, zero, settings);
            Recorder recorder(*this, scan);
            scan.Rows(from, to, out_, recorder);
            points_ = scan.Points();
        } catch (const vbs::ScriptError& e) {
            // A worker has only its share of the memory: running out of it says
            // nothing of the job, whose module before runs the share itself.
            if (e.Number() == kOutOfMemory) Abandon();
            else error_ = std::current_exception();
        } catch (const std::bad_alloc&) {
            Abandon();
        } catch (...) {
            error_ = std::current_exception();
        }
    }

    std::unique_ptr<ScriptHost> host_;
    GcodeChunkFile out_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<int> rowsDone_{0};
    std::mutex doneMutex_;
    std::condition_variable doneSignal_;
    bool done_ = false;
    // Written by the thread, read after Join.
    int from_ = 0;
    bool ready_ = false;
    std::vector<Mark> marks_;
    std::size_t markBytes_ = 0;
    std::exception_ptr error_;
    std::int64_t points_ = 0;
};

// The workers of one generation; however the generation ends, they are stopped and
// joined before the module and the pictures they use go.
class WorkerGroup {
public:
    ~WorkerGroup() {
        for (auto& worker : workers_) worker->Stop();
    }
    std::vector<std::unique_ptr<Worker>>& Workers() { return workers_; }
    int RowsDone() const {
        int rows = 0;
        for (const auto& worker : workers_) rows += worker->RowsDone();
        return rows;
    }

private:
    std::vector<std::unique_ptr<Worker>> workers_;
};

struct ScanContext {
    const GcodeJob& job;
    const PictureGeometry& g;
    const PostprocessorSettings& settings;
    const ModuleSetup& setup;
    const TQuickPixels& pixels;
    GenerationObserver& observer;
    KeepAliveTicker& ticker;
};

// How many shares the scan is split into: one per job, each of at least
// minPixelsPerJob pixels and one row; 1 when the host cannot have workers.
int ShareCount(const GenerationOptions& options, const PictureGeometry& g, ScriptHost& host) {
    if (options.jobs <= 1 || g.h < 2) return 1;
    const std::int64_t pixels = static_cast<std::int64_t>(g.w) * g.h;
    const std::int64_t byPixels = pixels / std::max<std::int64_t>(options.minPixelsPerJob, 1);
    const std::int64_t count = std::min<std::int64_t>({options.jobs, g.h, byPixels});
    if (count <= 1) return 1;
    // A module whose state cannot be compared (a global holding an object, the clock
    // read, Execute run) would have every share run again: it runs alone from the start.
    if (!host.StateImage()) return 1;
    return static_cast<int>(count);
}

// The scan split into shares, the first on this thread in `host`, the others on
// workers, joined in order once all are done (see the loop below): the program is
// always the one a single module writes. An error in a worker's share is raised only
// once its output is taken, so it is the error the single module meets. Returns the
// host that ran the last row (for the contour cut and EndNC).
ScriptHost& ScanInShares(const ScanContext& c, int wanted, ScriptHost& host, GcodeOutputFile& out,
                         WorkerGroup& group, GenerationResult& result) {
    auto& workers = group.Workers();
    for (int i = 1; i < wanted; ++i) {
        std::unique_ptr<ScriptHost> worker = host.NewWorker(wanted - 1);
        if (!worker) break;
        workers.push_back(std::make_unique<Worker>(std::move(worker), out.Target()));
    }
    const Shares shares(c.g.h, static_cast<int>(workers.size()) + 1);
    for (std::size_t i = 0; i < workers.size(); ++i) {
        const int share = static_cast<int>(i) + 1;
        workers[i]->Start(c.setup, c.pixels, c.g, c.job.zeroPoint, c.settings, shares.Bound(share),
                          shares.Bound(share + 1));
    }
    const int firstEnd = shares.Bound(1);
    ObserverPacer pacer(c.observer, c.ticker, c.settings.Nichrome());
    pacer.SetOtherRows([&group] { return group.RowsDone(); });
    RowScan first(host, c.pixels, c.g, c.job.zeroPoint, c.settings);
    first.Rows(0, firstEnd, out, pacer);
    std::int64_t points = first.Points();

    // The window stays alive and the progress moves while the workers finish.
    int shown = -1;
    for (auto& worker : workers) {
        while (!worker->WaitFor(std::chrono::milliseconds(kKeepAliveIntervalMs))) {
            if (!c.observer.KeepAlive()) throw GenerationCancelled();
            const int rows = firstEnd + group.RowsDone();
            if (rows != shown) pacer.Progress(shown = rows);
        }
        worker->Join();
    }

    // The shares in order. Share i is taken from where the module that ran the rows
    // before it is in the state the worker was in: at once when that is the state
    // after the worker's replay, else once that module, running share i's rows itself,
    // reaches a state the worker had after one of them (or never). The progress
    // counts from here the rows whose output is final.
    pacer.SetOtherRows(nullptr);
    ScriptHost* truth = &host;
    for (std::size_t i = 0; i < workers.size(); ++i) {
        Worker& worker = *workers[i];
        const int share = static_cast<int>(i) + 1;
        const int from = shares.Bound(share);
        const int to = shares.Bound(share + 1);
        RowScan again(*truth, c.pixels, c.g, c.job.zeroPoint, c.settings);
        const int rowsBefore = result.rowsRunAgain;
        std::optional<Worker::Splice> splice = worker.SpliceAfter(from - 1, truth->StateImage());
        for (int k = from; !splice && k < to; ++k) {
            again.Rows(k, k + 1, out, pacer);
            ++result.rowsRunAgain;
            splice = worker.SpliceAfter(k, truth->StateImage());
        }
        points += again.Points();
        if (splice) {
            if (worker.Error()) std::rethrow_exception(worker.Error());
            out.Append(worker.Output(), splice->offset);
            points += worker.Points() - splice->points;
            truth = &worker.Host();
            pacer.RowsFinal(to);
        }
        if (result.rowsRunAgain > rowsBefore) ++result.sharesRunAgain;
        worker.Output().Clear();
    }
    result.pointCount = points;
    result.shares = static_cast<int>(workers.size()) + 1;
    return *truth;
}

// Writes the program into the file and names it; sets the point count and how the
// scan ran.
void WriteProgram(const GcodeJob& job, const PictureGeometry& g,
                  const PostprocessorSettings& settings, const ModuleSetup& setup,
                  const std::filesystem::path& target, TQuickPixels& pixels, ScriptHost& host,
                  GenerationObserver& observer, const TClock& clock,
                  const GenerationOptions& options, GenerationResult& result) {
    GcodeOutputFile out(target);
    ProgressScope progress(observer, g.h - 1);
    KeepAliveTicker ticker(observer, clock);
    out.WriteLine(StartScan(host, setup));
    const int shares = ShareCount(options, g, host);
    ObserverPacer pacer(observer, ticker, settings.Nichrome());
    if (shares == 1) {
        RowScan first(host, pixels, g, job.zeroPoint, settings);
        first.Rows(0, g.h, out, pacer);
        if (!settings.Nichrome() && job.contourCut)
            first.ContourCut(job, settings.laserCut, out, pacer);
        progress.Finish();
        out.WriteLine(host.Eval("EndNC"));
        out.Commit();
        result.pointCount = first.Points();
        return;
    }
    // The workers (and their modules) outlive the scan: the module that ran the last
    // row writes the contour cut and EndNC.
    WorkerGroup group;
    const ScanContext context{job, g, settings, setup, pixels, observer, ticker};
    ScriptHost& last = ScanInShares(context, shares, host, out, group, result);
    if (!settings.Nichrome() && job.contourCut)
        RowScan(last, pixels, g, job.zeroPoint, settings)
            .ContourCut(job, settings.laserCut, out, pacer);
    progress.Finish();
    out.WriteLine(last.Eval("EndNC"));
    out.Commit();
}
}  // namespace

int DefaultGenerationJobs() {
    // The cores this process may run on (taskset, a container's CPU set), else all.
    unsigned cores = std::thread::hardware_concurrency();
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (::sched_getaffinity(0, sizeof allowed, &allowed) == 0)
        cores = static_cast<unsigned>(CPU_COUNT(&allowed));
    return static_cast<int>(std::clamp(cores, 1u, static_cast<unsigned>(kMaxGenerationJobs)));
}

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
                               GenerationObserver& observer, const TClock& clock,
                               const GenerationOptions& options) {
    GenerationResult result;
    try {
        int w = 0;
        int h = 0;
        ModuleSetup setup;
        // The file is rewritten only once the script has loaded without an error.
        LoadPostprocessorFile(script, [&](const std::string& text) {
            if (&pictures.source != &pictures.work) pictures.source = pictures.work;
            pictures.sourcePixels.Attach(pictures.source);

            w = pictures.source.Width();
            h = pictures.source.Height();
            StrToFloat(job.dotSize);
            setup.statements = ParameterStatements(job, w, h);
            setup.script = text;
            LoadModule(host, setup);
        });
        const PictureGeometry g(w, h, StrToFloat(job.dotSize));
        result.settings = EvaluatePostprocessorSettings(host);
        CheckFileExtension(result.settings.fileExtension);
        setup.nichrome = result.settings.Nichrome();
        setup.marker = MarkerStatement(job.zeroPoint, g);

        const std::optional<std::filesystem::path> target =
            observer.ChooseOutputFile(result.settings);
        if (!target) return result;

        const std::uint64_t start = clock.TickCount();
        WriteProgram(job, g, result.settings, setup, *target, pictures.sourcePixels, host, observer,
                     clock, options, result);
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
