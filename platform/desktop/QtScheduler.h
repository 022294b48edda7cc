#pragma once

#include "platform/foundation/Scheduler.h"

#include <QObject>
#include <mutex>

// The Scheduler on the Qt event loop of the main thread. Create it on the main thread; `post`
// may then be called from any thread.
class QtScheduler : public QObject, public Scheduler {
    Q_OBJECT

  public:
    explicit QtScheduler(QObject* parent = nullptr);

    void post(Task task) override;
    // From then on work posted from any thread is dropped: worker threads still running when the
    // application ends post their answers after the event loop and its objects are gone.
    void close();
    CancelHandle postDelayed(double seconds, Task task) override;
    CancelHandle repeat(double interval, std::weak_ptr<const void> target, Task task) override;

  private:
    std::mutex closing_;
    bool closed_ = false;
};
