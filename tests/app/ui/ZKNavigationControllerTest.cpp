/*
 * Checks in which order the navigation stack calls its screens and its delegate, and what becomes
 * of the screens as they are pushed, popped and resized. Screens and delegate write to one shared
 * journal, so a single comparison covers both the calls made and their order across objects. Where
 * the setup leaves entries, the test clears the journal before the step it examines. Slides are
 * ended by hand, so nothing waits for real time.
 */
#include "app/ui/ZKNavigationController.h"

#include "app/ui/ZKViewController.h"

#include <QAbstractAnimation>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

using Journal = std::vector<std::string>;

// Records each hook as its name and the hook's, such as "b.willAppear". The journal is held by
// reference and must outlive the screen.
class Screen : public KTBaseViewController {
  public:
    Screen(std::string name, Journal& journal) : name_(std::move(name)), journal_(journal) {}
    void update() override { note("update"); }
    void zkViewControllerWillAppear() override { note("willAppear"); }
    void zkViewControllerDidAppear() override { note("didAppear"); }
    void zkViewControllerWillDesappear() override { note("willDisappear"); }

  protected:
    QWidget* loadView() override { return new QWidget; }

  private:
    void note(const char* hook) { journal_.push_back(name_ + "." + hook); }
    std::string name_;
    Journal& journal_;
};

class Delegate : public ZKNavigationControllerDelegate {
  public:
    explicit Delegate(Journal& journal) : journal_(journal) {}
    // Notes whether a screen was passed, not which one.
    void navigationControllerDidPresentController(ZKViewController* screen) override {
        journal_.push_back(std::string("presented ") + (screen ? "screen" : "none"));
    }

  private:
    Journal& journal_;
};

class ZKNavigationControllerTest : public ::testing::Test {
  protected:
    std::shared_ptr<Screen> screen(const char* name) { return std::make_shared<Screen>(name, journal); }
    // Finishes the slide in progress.
    void endSlide() {
        // Jumping to the end finishes the animation at once, without an event loop. With no slide
        // in progress nothing happens.
        if (auto* slide = stack.transition()) slide->setCurrentTime(slide->totalDuration());
    }

    // The order of these members matters: the others take the journal when they are built, and
    // being declared later they are destroyed before it.
    Journal journal;
    Delegate delegate{journal};
    std::shared_ptr<Screen> a = screen("a");
    ZKNavigationController stack{a};
};

TEST_F(ZKNavigationControllerTest, PushCallsTheHooksInOrderWithOrWithoutTheSlide) {
    stack.view()->resize(300, 400);
    stack.setDelegate(&delegate);
    for (bool animated : {false, true}) {
        SCOPED_TRACE(animated);
        journal.clear();
        // On the first pass the top is a; on the second it is the screen pushed by the first, also
        // named b.
        auto top = stack.controllersArray().back();
        auto b = screen("b");
        stack.pushViewController(b, animated);
        // The journal is compared before the slide ends: all hooks run within the push, and the
        // new screen appears before the old one is told to go.
        EXPECT_EQ(journal,
                  (Journal{"b.willAppear", "b.didAppear",
                           std::string(top == a ? "a" : "b") + ".willDisappear", "presented screen"}));
        EXPECT_EQ(stack.currentController(), b.get());
        EXPECT_EQ(b->view()->size(), QSize(300, 400));
        const bool sliding = stack.transition() && stack.transition()->state() == QAbstractAnimation::Running;
        EXPECT_EQ(sliding, animated);
        endSlide();
        // The stack is never shown here, so isVisible() would be false for both; isVisibleTo()
        // asks whether the view would show along with the stack.
        EXPECT_FALSE(top->view()->isVisibleTo(stack.view()));
        EXPECT_TRUE(b->view()->isVisibleTo(stack.view()));
        EXPECT_EQ(b->view()->pos(), QPoint(0, 0));
    }
}

TEST_F(ZKNavigationControllerTest, PopUpdatesTheScreenBelowAndReleasesTheTopAfterItsSlide) {
    auto b = screen("b");
    stack.pushViewController(b, false);
    stack.setDelegate(&delegate);
    std::weak_ptr<Screen> gone = b;
    // From here on the stack holds the last reference, so the weak pointer tells when it lets the
    // screen go.
    b.reset();
    journal.clear();
    stack.popViewController();
    // Unlike a push, a pop tells the leaving screen first. The update of the screen below comes
    // last, after the delegate.
    EXPECT_EQ(journal,
              (Journal{"b.willDisappear", "a.willAppear", "a.didAppear", "presented screen", "a.update"}));
    EXPECT_FALSE(gone.expired()) << "its view is still sliding out";
    endSlide();
    EXPECT_TRUE(gone.expired());

    journal.clear();
    // The root can't be popped: the call leaves it in place and calls no hook.
    stack.popViewController();
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(stack.controllersArray().size(), 1u);
}

TEST_F(ZKNavigationControllerTest, PopToAScreenSkipsTheHooksOfTheScreensBetween) {
    auto b = screen("b");
    auto c = screen("c");
    stack.pushViewController(b, false);
    stack.pushViewController(c, false);
    journal.clear();
    const auto absent = screen("x");
    // A screen that is not on the stack changes nothing, instead of emptying the stack in search
    // of it.
    stack.popToViewController(absent.get());
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(stack.controllersArray().size(), 3u);

    stack.popToViewController(a.get());
    // b leaves the stack too, but it was already covered, so it gets no hook.
    EXPECT_EQ(journal, (Journal{"c.willDisappear", "a.willAppear", "a.didAppear", "a.update"}));
    EXPECT_EQ(stack.controllersArray().size(), 1u);
}

TEST_F(ZKNavigationControllerTest, PopToRootPopsOneScreenAtATime) {
    stack.pushViewController(screen("b"), false);
    stack.pushViewController(screen("c"), false);
    journal.clear();
    stack.popToRootViewController();
    // Here b does appear and update on the way down, unlike in a direct pop to a screen.
    EXPECT_EQ(journal, (Journal{"c.willDisappear", "b.willAppear", "b.didAppear", "b.update",
                                "b.willDisappear", "a.willAppear", "a.didAppear", "a.update"}));
}

TEST_F(ZKNavigationControllerTest, ANewDelegateIsToldTheTopScreenAtOnce) {
    stack.setDelegate(&delegate);
    EXPECT_EQ(journal, Journal{"presented screen"});
}

TEST_F(ZKNavigationControllerTest, ResizingTheStackFitsEveryScreen) {
    auto b = screen("b");
    stack.pushViewController(b, false);
    // Qt holds back resize events for hidden widgets until they are shown, so the stack is shown
    // before it is resized.
    stack.view()->show();
    stack.view()->resize(250, 380);
    // a lies covered by b but must be fitted as well, so that a later pop uncovers it at the right
    // size.
    EXPECT_EQ(a->view()->geometry(), QRect(0, 0, 250, 380));
    EXPECT_EQ(b->view()->geometry(), QRect(0, 0, 250, 380));
}

} // namespace
