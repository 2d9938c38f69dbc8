#pragma once
// Work that a click set off, run once that click is over.
//
// A field left by a click elsewhere finishes its editing while the mouse button is
// still down. Work that then shows a message box would take the button's release, and
// the click that left the field would be lost: the button clicked never sees it. Such
// work waits here for the release, and runs just after the click has been delivered.

#include <functional>

class QObject;

namespace pyrolux {

// Runs `work` after the next mouse-button release has been handled (as long as
// `context` lives).
void RunAfterMouseRelease(QObject* context, std::function<void()> work);

}  // namespace pyrolux
