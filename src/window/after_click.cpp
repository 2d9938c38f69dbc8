/*
 * Holds work back until a mouse button is released, through a heap-allocated event filter on the
 * whole application that takes itself off and deletes itself after that one release.
 */
#include "window/after_click.h"

#include <utility>

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QTimer>

namespace pyrolux {
namespace {

// Watches the application's events for the release, then queues the work behind it.
class TReleaseWatch final : public QObject {
public:
    TReleaseWatch(QObject* context, std::function<void()> work)
        : context_(context), work_(std::move(work)) {
        QCoreApplication::instance()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonRelease && !done_) {
            done_ = true;
            QCoreApplication::instance()->removeEventFilter(this);
            // The filter sees the release before its target does, so a direct call would run the
            // work too early. The zero timer runs it from the event loop instead, and drops it if
            // the context dies first.
            if (context_) QTimer::singleShot(0, context_, std::move(work_));
            deleteLater();
        }
        return false;
    }

private:
    QPointer<QObject> context_;
    std::function<void()> work_;
    bool done_ = false;
};

}  // namespace

void RunAfterMouseRelease(QObject* context, std::function<void()> work) {
    new TReleaseWatch(context, std::move(work));
}

}  // namespace pyrolux
