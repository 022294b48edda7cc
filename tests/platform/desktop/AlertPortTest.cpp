#include "platform/desktop/QtAlertPort.h"
#include "tests/support/FakeAlertPort.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <optional>
#include <utility>
#include <vector>

namespace {

// Shows `window` and waits until it is the active one, as the window under a user's alert is.
bool activate(QWidget& window) {
    window.show();
    window.activateWindow();
    return QTest::qWaitForWindowActive(&window);
}

TEST(AlertPort, SimpleAlertsShowOnlyTextWhileActive) {
    FakeAlertPort port;
    showAlert("");
    showAlertWithTitle("", "");
    port.setApplicationActive(false);
    showAlert("Not now");
    EXPECT_TRUE(port.shown().empty());

    port.setApplicationActive(true);
    // A title-only alert showed its title as the window's title over an empty body.
    showAlertWithTitle("Title", "");
    showAlertWithTitle("Unable to Login.", "The password is incorrect");
    showAlert("Saved");
    ASSERT_EQ(port.shown().size(), 3u);
    const std::vector<std::pair<std::string, std::string>> texts = {
        {"Title", ""}, {"Unable to Login.", "The password is incorrect"}, {"Saved", ""}};
    for (std::size_t i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(port.shown()[i].message, texts[i].first);
        EXPECT_EQ(port.shown()[i].informativeText, texts[i].second);
        EXPECT_EQ(port.shown()[i].title, "");
        EXPECT_EQ(port.shown()[i].buttons, std::vector<std::string>{"OK"});
    }
}

// The simple alert returned as soon as it was shown, so its caller went on while it was still up.
TEST(QtAlertPort, TheSimpleAlertReturnsOnceDismissed) {
    QWidget window;
    ASSERT_TRUE(activate(window));
    QtAlertPort port;
    AlertPort::setShared(&port);
    ASSERT_TRUE(port.isApplicationActive());
    QString shownText;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        shownText = box->text();
        box->buttons().first()->click();
    });
    showAlertWithTitle("Unable to Login.", "The password is incorrect");
    EXPECT_EQ(shownText, "Unable to Login.") << "returned before it was dismissed";
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    AlertPort::setShared(nullptr);
}

// While a simple alert waits, a timer's work may show a second one over it and a repeating tick
// goes on; each returns once it is dismissed, the later first. The window under an alert may also
// be deleted meanwhile: the alert goes with it and returns.
TEST(QtAlertPort, TheSimpleAlertsWaitHoldsASecondAlertAndTheDeletionOfItsWindow) {
    auto* window = new QWidget;
    ASSERT_TRUE(activate(*window));
    QtAlertPort port;
    AlertPort::setShared(&port);
    int ticks = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] { ++ticks; });
    tick.start(20);
    std::vector<std::string> returned;
    const auto top = [] { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); };
    QTimer::singleShot(0, [&] {
        const QMessageBox* first = top();
        ASSERT_TRUE(first);
        QTimer::singleShot(0, [&, first] {
            EXPECT_NE(top(), first) << "the second alert did not show";
            EXPECT_TRUE(QTest::qWaitFor([&] { return ticks >= 3; }));
            top()->buttons().first()->click();
        });
        showAlert("Second");
        returned.push_back("Second");
        EXPECT_EQ(top(), first);
        QTimer::singleShot(0, [window] { delete window; });
    });
    showAlert("First");
    returned.push_back("First");
    EXPECT_EQ(returned, (std::vector<std::string>{"Second", "First"}));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_GE(ticks, 3);
    AlertPort::setShared(nullptr);
}

// The application asked to quit (Ctrl+C, SIGTERM, the session's end) while a simple alert waits:
// the alert's wait and the application's loop both end, so what follows the loop still saves.
TEST(QtAlertPort, QuittingWhileASimpleAlertWaitsEndsTheWaitAndTheLoop) {
    QWidget window;
    ASSERT_TRUE(activate(window));
    QtAlertPort port;
    AlertPort::setShared(&port);
    bool returned = false;
    QTimer::singleShot(0, [&] {
        QTimer::singleShot(0, [] {
            ASSERT_TRUE(QApplication::activeModalWidget());
            QCoreApplication::quit();
        });
        showAlert("Saved");
        returned = true;
    });
    QTimer giveUp;
    giveUp.setSingleShot(true);
    QObject::connect(&giveUp, &QTimer::timeout, [] {
        if (QWidget* box = QApplication::activeModalWidget()) box->close();
        QCoreApplication::exit(1);
    });
    giveUp.start(10000);
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_TRUE(returned);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    AlertPort::setShared(nullptr);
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

// A question whose parent window was deleted (the quit question over a window that another one then
// closed) never answered, and its asker waited for good.
TEST(QtAlertPort, AQuestionGoneWithItsWindowAnswersAsEscapeOnce) {
    auto* parent = new QWidget;
    parent->show();
    parent->activateWindow();
    QApplication::setActiveWindow(parent);
    QtAlertPort port;
    std::vector<int> answers;
    port.show({"Quit?", "Message", "", {"Quit", "Cancel"}, AlertPort::Style::Warning},
              [&](int index) { answers.push_back(index); });
    delete parent;
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(answers, std::vector<int>{1});
}

// A message that looks like HTML, e.g. a task title in an error, must show its brackets.
TEST(QtAlertPort, ShowsMessagesAsPlainText) {
    QtAlertPort port;
    port.show({"Title", "<b>Deep</b> work", "<img src=\"/tmp/x.png\">", {"OK"}, AlertPort::Style::Warning},
              [](int) {});
    QMessageBox* box = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* found = qobject_cast<QMessageBox*>(widget); found && found->isVisible()) box = found;
    ASSERT_NE(box, nullptr);
    int texts = 0;
    for (QLabel* label : box->findChildren<QLabel*>()) {
        if (!label->text().contains(QLatin1Char('<'))) continue;
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->text().toStdString();
        ++texts;
    }
    EXPECT_EQ(texts, 2);
    box->buttons().first()->click();
}

TEST(QtAlertPort, ReportsWhetherTheCheckBoxWasTicked) {
    QtAlertPort port;
    for (bool tick : {true, false}) {
        std::optional<std::pair<int, bool>> answer;
        port.showWithCheckBox({"", "Quit?", "", {"Yes", "Cancel"}, AlertPort::Style::Warning}, "Remember",
                              [&](int index, bool checked) {
                                  answer = {index, checked};
                              });
        QMessageBox* box = nullptr;
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* found = qobject_cast<QMessageBox*>(widget); found && found->isVisible()) box = found;
        ASSERT_NE(box, nullptr);
        ASSERT_NE(box->checkBox(), nullptr);
        EXPECT_EQ(box->checkBox()->text(), "Remember");
        EXPECT_FALSE(box->checkBox()->isChecked());
        box->checkBox()->setChecked(tick);
        box->buttons().first()->click();
        EXPECT_EQ(answer, std::make_pair(0, tick));
        QApplication::processEvents();
    }
}

TEST(AlertPort, APortWithoutCheckBoxesReportsTheBoxUnticked) {
    FakeAlertPort fake;
    struct Plain : AlertPort {
        void show(const Alert&, Completion completion) override { completion(1); }
        void runModal(const Alert&) override {}
        bool isApplicationActive() const override { return true; }
        void beep() override {}
    } plain;
    std::optional<std::pair<int, bool>> answer;
    plain.showWithCheckBox({}, "Remember", [&](int index, bool checked) { answer = {index, checked}; });
    EXPECT_EQ(answer, std::make_pair(1, false));
}

} // namespace
