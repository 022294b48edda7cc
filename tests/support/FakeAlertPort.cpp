#include "FakeAlertPort.h"

#include <gtest/gtest.h>

FakeAlertPort::FakeAlertPort() {
    AlertPort::setShared(this);
}

FakeAlertPort::~FakeAlertPort() {
    if (AlertPort::shared() == this) AlertPort::setShared(nullptr);
}

void FakeAlertPort::show(const Alert& alert, Completion completion) {
    shown_.push_back(alert);
    pending_.push_back(std::move(completion));
}

void FakeAlertPort::answer(int index) {
    if (pending_.empty()) {
        ADD_FAILURE() << "no alert is waiting for an answer";
        return;
    }
    Completion completion = std::move(pending_.front());
    pending_.pop_front();
    if (completion) completion(index);
}
