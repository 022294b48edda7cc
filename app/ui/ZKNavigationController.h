#pragma once

#include <QPointer>
#include <QWidget>
#include <memory>
#include <vector>

class QParallelAnimationGroup;
class QAbstractAnimation;
class ZKViewController;

// Told when a screen has been presented on top of a stack.
class ZKNavigationControllerDelegate {
  public:
    virtual ~ZKNavigationControllerDelegate() = default;
    virtual void navigationControllerDidPresentController(ZKViewController*) {}
};

// A stack of screens shown one at a time in one view: a push slides the new screen in from the
// right, a pop slides the one below back in from the left. The stack is never empty; the root
// screen is never popped. The hooks run at once, in the order below; only the view change waits
// for the slide. A screen leaving the stack is released once its slide has ended.
//   push:  new willAppear, view change, new didAppear, old willDisappear, delegate
//   pop:   old willDisappear, new willAppear, view change, new didAppear, delegate, new update
// Main thread only.
class ZKNavigationController {
  public:
    using Screen = std::shared_ptr<ZKViewController>;

    explicit ZKNavigationController(Screen root);
    virtual ~ZKNavigationController();
    ZKNavigationController(const ZKNavigationController&) = delete;
    ZKNavigationController& operator=(const ZKNavigationController&) = delete;

    // The view the screens are shown in; it lays them out again when it is resized.
    QWidget* view() const { return view_; }
    ZKViewController* currentController() const { return array_.back().get(); }
    const std::vector<Screen>& controllersArray() const { return array_; }

    void pushViewController(const Screen& screen, bool animated);
    // Nothing with one screen.
    virtual void popViewController();
    // Nothing unless the stack holds more than one screen and `screen` is one of them; the
    // screens between get no hooks.
    void popToViewController(ZKViewController* screen);
    // One pop (popViewController) at a time down to the root.
    void popToRootViewController();

    ZKNavigationControllerDelegate* delegate() const { return delegate_; }
    // Held weakly; told the current top screen at once.
    void setDelegate(ZKNavigationControllerDelegate* delegate);

    // Fits every screen's view to the stack's view.
    void navigationViewDIdResize();

    // The slide in progress (or the last one); tests set its time. Null before the first slide.
    QAbstractAnimation* transition() const;
    // The slide's length for every stack; the default is a quarter second.
    static void setTransitionDuration(int milliseconds);

  private:
    class View;
    void showView(ZKViewController& from, ZKViewController& to, bool animated, bool fromRight);
    void finishTransition();
    void releaseUnlessSliding();
    void fit(ZKViewController& screen);
    void didPresent(ZKViewController* screen);

    QPointer<QWidget> view_;
    std::vector<Screen> array_;
    ZKNavigationControllerDelegate* delegate_ = nullptr;
    QPointer<QParallelAnimationGroup> transition_;
    // Screens popped while their view still slides out.
    std::vector<Screen> leaving_;
};
