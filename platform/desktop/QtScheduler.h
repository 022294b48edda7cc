#pragma once

#include "platform/foundation/Scheduler.h"

#include <QObject>

// The Scheduler on the Qt event loop of the main thread. Create it on the main thread; `post`
// may then be called from any thread.
class QtScheduler : public QObject, public Scheduler {
    Q_OBJECT

  public:
    explicit QtScheduler(QObject* parent = nullptr);

    void post(Task task) override;
    CancelHandle postDelayed(double seconds, Task task) override;
    CancelHandle repeat(double interval, std::weak_ptr<const void> target, Task task) override;
};
