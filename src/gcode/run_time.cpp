#include "gcode/run_time.h"

#include <algorithm>
#include <cmath>

namespace pyrolux {
namespace {

// Two directions closer than this (the cosine of about 0.08 degrees) are one.
constexpr double kSameDirection = 1 - 1e-6;

// One piece entered at speed u and left at speed w (both reachable within it), with top
// speed v.
double PieceSeconds(double length, double u, double v, double w, double a) {
    const double speedUp = (v * v - u * u) / (2 * a);
    const double slowDown = (v * v - w * w) / (2 * a);
    if (speedUp + slowDown <= length)
        return (v - u) / a + (v - w) / a + (length - speedUp - slowDown) / v;
    // The top speed is not reached: speeding up meets slowing down at the peak.
    const double peak = std::sqrt(std::max(0.0, a * length + (u * u + w * w) / 2));
    return std::max(0.0, peak - u) / a + std::max(0.0, peak - w) / a;
}

}  // namespace

double MoveSeconds(double length, double speed, double acceleration) {
    return PieceSeconds(length, 0, speed, 0, acceleration);
}

RunTimePlanner::RunTimePlanner(double acceleration) : acceleration_(acceleration) {}

void RunTimePlanner::Move(double dx, double dy, double dz, double speed) {
    const double length = std::sqrt(dx * dx + dy * dy + dz * dz);
    if (!(length > 0)) return;
    const double ux = dx / length, uy = dy / length, uz = dz / length;
    if (!run_.empty() && ux * ux_ + uy * uy_ + uz * uz_ < kSameDirection) Stop();
    ux_ = ux;
    uy_ = uy;
    uz_ = uz;
    run_.push_back({length, speed});
}

// The run from rest to rest: the highest speed at each joint that the pieces allow
// (no more than either neighbour's top speed, and no more than braking to rest at the
// end, or speeding up from rest at the start, permits), then each piece's trapezoid.
void RunTimePlanner::Stop() {
    const std::size_t n = run_.size();
    if (n == 0) return;
    const double a = acceleration_;
    entry_.assign(n + 1, 0.0);  // entry_[i]: the speed entering piece i; entry_[n] the end
    for (std::size_t i = 1; i < n; ++i) entry_[i] = std::min(run_[i - 1].speed, run_[i].speed);
    for (std::size_t i = n; i-- > 0;)
        entry_[i] =
            std::min(entry_[i], std::sqrt(entry_[i + 1] * entry_[i + 1] + 2 * a * run_[i].length));
    for (std::size_t i = 0; i < n; ++i)
        entry_[i + 1] =
            std::min(entry_[i + 1], std::sqrt(entry_[i] * entry_[i] + 2 * a * run_[i].length));
    for (std::size_t i = 0; i < n; ++i)
        seconds_ += PieceSeconds(run_[i].length, entry_[i], run_[i].speed, entry_[i + 1], a);
    run_.clear();
}

void RunTimePlanner::Wait(double seconds) {
    Stop();
    seconds_ += seconds;
}

double RunTimePlanner::Seconds() {
    Stop();
    return seconds_;
}

}  // namespace pyrolux
