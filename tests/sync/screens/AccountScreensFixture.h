/*
 * Sets up what each account-screen test needs around a real screen: a host to talk to, a clock the
 * test moves, and a record of alerts. A screen asks Host for its session and links and reports its
 * moves back to it. AccountScreens::shown joins a screen to the host and brings it up; the test
 * then types or clicks, and reads host.session and host.moves for the outcome.
 */
#pragma once

#include "sync/screens/ZKAuthorizationController.h"
#include "tests/support/FakeAlertPort.h"
#include "tests/support/FakeScheduler.h"
#include "tests/sync/screens/logic/AccountScreenFakes.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

inline const QString kPassword = QStringLiteral("s3cret-Pass");

// The account screens' host: a scripted session, fixed addresses, and a stack that records moves.
class Host : public ZKAuthorizationControllerDataSource, public ZKAuthorizationNavigation {
  public:
    ScriptedSession session;
    std::vector<std::unique_ptr<ZKAuthorizationController>> pushed;
    std::vector<std::string> moves;

    ZKNetworkUserSessionProtocol* authorisationNetworkUserSession(ZKAuthorizationController&) override {
        return &session;
    }
    ZKAccountLinks accountLinks() const override {
        return {"help@maker.example", "https://maker.example/terms-of-use.html",
                "https://maker.example/privacy-policy.html"};
    }
    void pushAuthorizationController(std::unique_ptr<ZKAuthorizationController> screen) override {
        // The name is read before the move below, which leaves screen null.
        moves.push_back(std::string("push ") + screen->className());
        pushed.push_back(std::move(screen));
    }
    void popViewController() override { moves.push_back("pop"); }
    void popToRootViewController() override { moves.push_back("root"); }
};

struct AccountScreens : testing::Test {
    // Members go in reverse order, so the host and the screens it owns are destroyed while alerts
    // and scheduler still exist.
    FakeScheduler scheduler;
    FakeAlertPort alerts;
    Host host;

    template <class Screen>
    std::unique_ptr<Screen> shown(std::unique_ptr<Screen> screen, QSize size = {400, 520}) {
        screen->setDataSource(&host);
        screen->setNavigation(&host);
        QWidget* view = screen->view();
        view->resize(size);
        view->show();
        view->activateWindow();
        // EXPECT rather than ASSERT, because ASSERT returns without a value and this function must
        // return the screen.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(view));
        screen->viewDidAppear();
        return screen;
    }
    // Every QLineEdit alive whose text is the password.
    static int fieldsHoldingThePassword() {
        int count = 0;
        // allWidgets lists hidden widgets too, so a field on a screen out of sight still counts.
        for (QWidget* widget : QApplication::allWidgets())
            if (auto* edit = qobject_cast<QLineEdit*>(widget); edit && edit->text() == kPassword) ++count;
        return count;
    }
};
