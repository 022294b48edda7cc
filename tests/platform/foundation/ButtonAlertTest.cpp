/*
 * Checks how an optional cancel title and a list of other titles become a row of buttons, and
 * which callback each pressed button reaches. A fake port takes the place of the display: it
 * collects the alerts shown and answers them by button index. The showSynchronous test also needs
 * a fake scheduler to move time forward.
 */
#include "platform/foundation/ButtonAlert.h"

#include "tests/support/FakeAlertPort.h"
#include "tests/support/FakeScheduler.h"

#include <gtest/gtest.h>
#include <string>

namespace {

// What pressing each button of the alert reports: "dismiss <index>" or "cancel".
std::vector<std::string> pressEach(const ButtonAlert& request) {
    // show() is given no port, so the fake has to exist before the first alert is shown.
    FakeAlertPort port;
    std::vector<std::string> reports;
    const std::size_t count = request.alert().buttons.size();
    for (std::size_t i = 0; i < count; ++i) {
        // The alert is shown again for each index, as one answer settles one alert.
        request.show([&](int index) { reports.push_back("dismiss " + std::to_string(index)); },
                  [&] { reports.push_back("cancel"); });
        port.answer(int(i));
    }
    return reports;
}

TEST(ButtonAlert, ButtonsReportTheirIndexOrCancel) {
    const struct {
        std::optional<std::string> cancel;
        std::vector<std::string> others;
        std::vector<std::string> buttons;
        // Cancel is placed last, so the other titles keep their own indices: with A, B and Cancel,
        // pressing button 2 reports cancel and not "dismiss 2". With no titles at all, a single OK
        // appears and counts as an ordinary button.
        std::vector<std::string> reports;
    } cases[] = {
        {"Cancel", {}, {"Cancel"}, {"cancel"}},
        {std::nullopt, {"A", "B"}, {"A", "B"}, {"dismiss 0", "dismiss 1"}},
        {"Cancel", {"A", "B"}, {"A", "B", "Cancel"}, {"dismiss 0", "dismiss 1", "cancel"}},
        {std::nullopt, {}, {"OK"}, {"dismiss 0"}},
    };
    for (const auto& c : cases) {
        ButtonAlert request;
        request.message = "Message";
        request.cancelButtonTitle = c.cancel;
        request.otherButtonTitles = c.others;
        EXPECT_EQ(request.alert().buttons, c.buttons);
        EXPECT_EQ(pressEach(request), c.reports);
    }
}

TEST(ButtonAlert, OverlappingAlertsRunTheirOwnCallbacks) {
    FakeScheduler scheduler;
    FakeAlertPort port;
    std::vector<std::string> reports;
    ButtonAlert first{"", "First", "", AlertPort::Style::Warning, "Cancel", {"A"}};
    ButtonAlert second{"", "Second", "", AlertPort::Style::Critical, std::nullopt, {"X", "Y"}};
    first.showSynchronous(
        false, [&](int index) { reports.push_back("first " + std::to_string(index)); },
        [&] { reports.push_back("first cancel"); });
    second.showSynchronous(
        false, [&](int index) { reports.push_back("second " + std::to_string(index)); },
        [&] { reports.push_back("second cancel"); });
    // Neither alert appears before the scheduler runs, so both requests are waiting at once.
    EXPECT_TRUE(port.shown().empty());
    scheduler.advance(0.1);
    ASSERT_EQ(port.shown().size(), 2u);
    EXPECT_EQ(port.shown()[1].style, AlertPort::Style::Critical);
    port.answer(1); // the first alert's cancel button
    // The same index now means an ordinary button, because the second alert has no cancel title.
    port.answer(1); // the second alert's Y
    EXPECT_EQ(reports, (std::vector<std::string>{"first cancel", "second 1"}));
}

} // namespace
