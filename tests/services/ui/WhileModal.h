#pragma once

#include <QApplication>
#include <QTimer>
#include <functional>

// Runs `run`, which shows a Window modally and returns once it has closed, and acts on that window
// from inside its modal loop as soon as it is up.
template <class Window>
bool actWhileModal(const std::function<void(Window&)>& act, const std::function<bool()>& run) {
    QTimer poll;
    int rounds = 0;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto* window = qobject_cast<Window*>(QApplication::activeModalWidget())) {
            poll.stop();
            act(*window);
        } else if (++rounds > 2000) {
            poll.stop(); // no window came; `run` has returned already
        }
    });
    poll.start(5);
    return run();
}
