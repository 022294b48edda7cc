/*
 * Keeps one replaceable callback and asks it afresh on each call, so no window pointer is stored.
 */
#include "platform/desktop/MainWindow.h"

namespace {

std::function<QWidget*()>& source() {
    static std::function<QWidget*()> current;
    return current;
}

} // namespace

QWidget* mainWindow() {
    return source() ? source()() : nullptr;
}

void setMainWindowSource(std::function<QWidget*()> source) {
    ::source() = std::move(source);
}
