/*
 * Carries POSIX signals into the event loop through a non-blocking pipe. The signal handler writes
 * one byte, the notifier wakes readSignals(), and that calls the handler once for each byte. The
 * pipe is global because a signal handler receives no object pointer.
 */
#include "platform/desktop/SignalPipe.h"

#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

int pipeFds[2] = {-1, -1};

void onSignal(int number) {
    // write() may change errno, which the interrupted code may be about to read.
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(number);
    [[maybe_unused]] const auto written = ::write(pipeFds[1], &byte, 1);
    errno = saved;
}

} // namespace

SignalPipe::SignalPipe(std::initializer_list<int> numbers, Handler handler, QObject* parent)
    : QObject(parent), handler_(std::move(handler)) {
    if (::pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK) != 0) return;
    notifier_ = new QSocketNotifier(pipeFds[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &SignalPipe::readSignals);
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int number : numbers)
        sigaction(number, &action, nullptr);
}

SignalPipe::~SignalPipe() {
    // The handlers stay installed and keep writing to the pipe's open end; only the reader goes.
    delete notifier_;
}

void SignalPipe::readSignals() {
    unsigned char byte = 0;
    // Drains the pipe; being non-blocking, it ends the loop once empty.
    while (::read(pipeFds[0], &byte, 1) == 1)
        if (handler_) handler_(byte);
}
