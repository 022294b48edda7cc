#pragma once

#include <QObject>
#include <functional>
#include <initializer_list>

class QSocketNotifier;

// Turns the given POSIX signals into calls on the main thread: the handler only writes the signal
// number to a pipe, which the event loop reads. One instance per process.
class SignalPipe : public QObject {
    Q_OBJECT

  public:
    using Handler = std::function<void(int signalNumber)>;

    SignalPipe(std::initializer_list<int> numbers, Handler handler, QObject* parent = nullptr);
    ~SignalPipe() override;

  private:
    void readSignals();

    Handler handler_;
    QSocketNotifier* notifier_ = nullptr;
};
