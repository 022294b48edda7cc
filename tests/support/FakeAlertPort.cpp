/*
 * The ways of showing an alert all end in showWithCheckBox, which appends to three queues, and
 * answer later takes completions from the front. The shown alerts and titles stay as a record,
 * while a completion leaves its queue when answered.
 */
#include "tests/support/FakeAlertPort.h"

#include <gtest/gtest.h>

FakeAlertPort::FakeAlertPort() {
    AlertPort::setShared(this);
}

FakeAlertPort::~FakeAlertPort() {
    // A port installed after this one stays in place.
    if (AlertPort::shared() == this) AlertPort::setShared(nullptr);
}

void FakeAlertPort::show(const Alert& alert, Completion completion) {
    showWithCheckBox(alert, {}, [completion = std::move(completion)](int index, bool) {
        // An alert without a completion still queues this wrapper, so it too waits for an answer.
        if (completion) completion(index);
    });
}

void FakeAlertPort::runModal(const Alert& alert) {
    show(alert, nullptr);
    if (whileModal_) whileModal_(alert);
}

void FakeAlertPort::showWithCheckBox(const Alert& alert, const std::string& checkBoxTitle,
                                     CheckBoxCompletion completion) {
    shown_.push_back(alert);
    checkBoxTitles_.push_back(checkBoxTitle);
    pending_.push_back(std::move(completion));
}

void FakeAlertPort::answer(int index, bool checked) {
    if (pending_.empty()) {
        ADD_FAILURE() << "no alert is waiting for an answer";
        return;
    }
    // Taken off the queue before it runs, since a completion may show or answer another alert.
    CheckBoxCompletion completion = std::move(pending_.front());
    pending_.pop_front();
    if (completion) completion(index, checked);
}
