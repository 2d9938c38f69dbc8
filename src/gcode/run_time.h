#pragma once
// How long the machine takes: straight moves with a limited acceleration, and waits.
//
// Every move is a trapezoid in speed: it speeds up at the machine's acceleration, runs
// at its own top speed if there is room, and slows down again. Moves that go on in the
// same direction are one run: the machine passes from one to the next without slowing
// more than the slower of the two needs (a row of dot strokes, a frame's side). Where
// the direction changes, and at every Stop (a dwell, the tool switched), the machine
// comes to rest. Dot-by-dot programs spend most of their time in these stops.

#include <vector>

namespace pyrolux {

class RunTimePlanner {
public:
    // The acceleration in mm/s², above 0.
    explicit RunTimePlanner(double acceleration);

    // A straight move by (dx, dy, dz) millimetres at a top speed in mm/s (above 0).
    // A move of no length takes no time and changes nothing.
    void Move(double dx, double dy, double dz, double speed);
    // The machine comes to rest before what follows.
    void Stop();
    // A dwell: the machine comes to rest, then waits.
    void Wait(double seconds);

    // The time of everything so far, the moves under way brought to rest.
    double Seconds();

private:
    struct Piece {
        double length;
        double speed;
    };

    double acceleration_;
    double seconds_ = 0;
    // The run under way: its pieces and its direction.
    std::vector<Piece> run_;
    double ux_ = 0, uy_ = 0, uz_ = 0;
    // Scratch of Stop, kept to reuse its memory.
    std::vector<double> entry_;
};

// The time of one move of `length` from rest to rest with top speed `speed` at
// `acceleration`: the trapezoid, or the triangle when the top speed is not reached.
double MoveSeconds(double length, double speed, double acceleration);

}  // namespace pyrolux
