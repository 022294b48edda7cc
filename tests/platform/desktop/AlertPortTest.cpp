#include "FakeAlertPort.h"
#include "QtAlertPort.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

TEST(AlertPort, SimpleAlertsShowOnlyTextWhileActive) {
    FakeAlertPort port;
    showAlert("");
    showAlertWithTitle("", "");
    port.setApplicationActive(false);
    showAlert("Not now");
    EXPECT_TRUE(port.shown().empty());

    port.setApplicationActive(true);
    showAlertWithTitle("Title", "");
    ASSERT_EQ(port.shown().size(), 1u);
    EXPECT_EQ(port.shown()[0].title, "Title");
    EXPECT_EQ(port.shown()[0].buttons, std::vector<std::string>{"OK"});
}

TEST(QtAlertPort, ReportsTheIndexOfTheClickedButton) {
    QtAlertPort port;
    int chosen = -2;
    port.show({"Title", "Message", "More", {"A", "B", "Cancel"}, AlertPort::Style::Warning},
              [&](int index) { chosen = index; });
    QMessageBox* box = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* found = qobject_cast<QMessageBox*>(widget)) box = found;
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), "Message");
    EXPECT_EQ(box->escapeButton()->text(), "Cancel");
    for (QAbstractButton* button : box->buttons())
        if (button->text() == "B") button->click();
    EXPECT_EQ(chosen, 1);
}

} // namespace
