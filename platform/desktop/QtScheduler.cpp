/*
 * Runs tasks from Qt's event loop: queued calls for post(), one-shot timers for postDelayed() and
 * repeating timers for repeat(). The timed tasks look at the handle they share with the caller
 * when their timer fires, so cancelling does not stop the timer, it only keeps the task from
 * running. close() affects post() alone.
 */
#include "platform/desktop/QtScheduler.h"

#include <QTimer>
#include <cmath>

namespace {
int toMilliseconds(double seconds) {
    // Negative delays become 0, and the rest rounds to the nearest millisecond: 0.0126 s gives 13.
    return static_cast<int>(std::lround(std::max(0.0, seconds) * 1000));
}
} // namespace

QtScheduler::QtScheduler(QObject* parent) : QObject(parent) {}

void QtScheduler::post(Task task) {
    // Held while posting, so that once close() returns no post is still reaching Qt.
    std::lock_guard lock(closing_);
    if (closed_) return;
    // A queued call runs on this object's (the main) thread whichever thread posts it.
    QMetaObject::invokeMethod(
        this, [task = std::move(task)] { task(); }, Qt::QueuedConnection);
}

void QtScheduler::close() {
    std::lock_guard lock(closing_);
    closed_ = true;
}

CancelHandle QtScheduler::postDelayed(double seconds, Task task) {
    CancelHandle handle;
    QTimer::singleShot(toMilliseconds(seconds), Qt::PreciseTimer, this, [handle, task = std::move(task)] {
        if (!handle.isCancelled()) task();
    });
    return handle;
}

CancelHandle QtScheduler::repeat(double interval, std::weak_ptr<const void> target, Task task) {
    CancelHandle handle;
    auto* timer = new QTimer(this);
    timer->setTimerType(Qt::PreciseTimer);
    timer->setInterval(toMilliseconds(interval));
    connect(timer, &QTimer::timeout, timer,
            [timer, handle, target = std::move(target), task = std::move(task)] {
                // Checked before the task, so a repeat whose target has died ends at its next
                // tick.
                if (handle.isCancelled() || target.expired()) {
                    timer->stop();
                    timer->deleteLater();
                    return;
                }
                task();
            });
    timer->start();
    return handle;
}
