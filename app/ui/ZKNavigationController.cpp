/*
 * Keeps the screens in array_, top one last, and changes between their views with paired position
 * animations. Push and pop run the hooks themselves and leave the view change to showView, which
 * first ends any slide still running. Screens taken off the stack wait in leaving_ while a view
 * may still be moving; the slide's finished handler empties it, or releaseUnlessSliding does when
 * nothing slides.
 */
#include "app/ui/ZKNavigationController.h"

#include "app/ui/ZKViewController.h"

#include <QApplication>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QWidget>
#include <algorithm>

namespace {
// In milliseconds, shared by all stacks and read when a slide starts; zero or less makes showView
// switch at once.
int transitionDuration = 250;
} // namespace

class ZKNavigationController::View : public QWidget {
  public:
    explicit View(ZKNavigationController& owner) : owner_(owner) {}

  protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        owner_.navigationViewDIdResize();
    }

  private:
    ZKNavigationController& owner_;
};

void ZKNavigationController::setTransitionDuration(int milliseconds) {
    transitionDuration = milliseconds;
}

// The root is shown without hooks or a slide; a delegate hears of it through setDelegate.
ZKNavigationController::ZKNavigationController(Screen root) : view_(new View(*this)) {
    root->setNavigationControler(this);
    array_.push_back(root);
    fit(*root);
    root->view()->setParent(view_);
    root->view()->show();
}

ZKNavigationController::~ZKNavigationController() {
    // The slide goes first, since its animations move the views and its handler uses this object.
    delete transition_;
    // Screens may outlive the stack; their views must not die with its view.
    for (const auto& screen : array_) {
        screen->setNavigationControler(nullptr);
        screen->view()->setParent(nullptr);
    }
    leaving_.clear();
    delete view_;
}

void ZKNavigationController::fit(ZKViewController& screen) {
    screen.view()->setGeometry(0, 0, view_->width(), view_->height());
}

void ZKNavigationController::didPresent(ZKViewController* screen) {
    if (delegate_) delegate_->navigationControllerDidPresentController(screen);
}

// Null clears the delegate, as didPresent then does nothing.
void ZKNavigationController::setDelegate(ZKNavigationControllerDelegate* delegate) {
    delegate_ = delegate;
    didPresent(currentController());
}

// The screen is on the stack and its view is loaded and fitted before its first hook, so
// currentController already returns it there. In a pop, the old top stays current until the view
// change is done.
void ZKNavigationController::pushViewController(const Screen& screen, bool animated) {
    screen->setNavigationControler(this);
    fit(*screen);
    Screen top = array_.back();
    array_.push_back(screen);
    screen->zkViewControllerWillAppear();
    showView(*top, *screen, animated, true);
    screen->zkViewControllerDidAppear();
    top->zkViewControllerWillDesappear();
    didPresent(screen.get());
}

void ZKNavigationController::popViewController() {
    if (array_.size() < 2) return;
    Screen top = array_.back();
    Screen below = array_[array_.size() - 2];
    top->zkViewControllerWillDesappear();
    below->zkViewControllerWillAppear();
    showView(*top, *below, true, false);
    array_.pop_back();
    // Added only after showView: ending an earlier slide empties leaving_, which would release
    // this screen while its own view slides out.
    leaving_.push_back(top);
    below->zkViewControllerDidAppear();
    didPresent(below.get());
    below->update();
    navigationViewDIdResize();
    releaseUnlessSliding();
}

// With A, B, C, D on the stack and B as target, D slides out, and C and D move to leaving_. The
// hooks before the erase must not change the stack, since `found` points into it.
void ZKNavigationController::popToViewController(ZKViewController* screen) {
    const auto found = std::find_if(array_.begin(), array_.end(),
                                    [screen](const Screen& entry) { return entry.get() == screen; });
    if (array_.size() < 2 || found == array_.end()) return;
    Screen target = *found;
    Screen top = array_.back();
    top->zkViewControllerWillDesappear();
    target->zkViewControllerWillAppear();
    showView(*top, *target, true, false);
    leaving_.insert(leaving_.end(), found + 1, array_.end());
    array_.erase(found + 1, array_.end());
    target->zkViewControllerDidAppear();
    didPresent(target.get());
    target->update();
    navigationViewDIdResize();
    releaseUnlessSliding();
}

void ZKNavigationController::popToRootViewController() {
    // Each pop ends the slide of the one before, so only the last is seen in full. The loop relies
    // on an override of popViewController still removing a screen.
    while (array_.size() >= 2)
        popViewController();
}

void ZKNavigationController::navigationViewDIdResize() {
    for (const auto& screen : array_) {
        fit(*screen);
        screen->view()->update();
    }
}

void ZKNavigationController::showView(ZKViewController& from, ZKViewController& to, bool animated,
                                      bool fromRight) {
    // Must come before the new view is shown: when a push is popped in mid-slide, the incoming
    // view is the one the old slide's handler hides.
    finishTransition();
    if (&from == &to) return;
    QWidget* incoming = to.view();
    QWidget* outgoing = from.view();
    incoming->setParent(view_);
    incoming->move(0, 0);
    incoming->show();
    incoming->raise();
    // Hiding a view that holds the focus hands it on as a Tab would, to a widget the user never
    // chose (a list box opens its list on Tab focus): the screen coming in takes it instead.
    if (QWidget* focused = QApplication::focusWidget();
        focused == outgoing || outgoing->isAncestorOf(focused))
        incoming->setFocus(Qt::OtherFocusReason);
    if (!animated || transitionDuration <= 0) {
        outgoing->hide();
        return;
    }
    const int width = view_->width();
    auto* group = new QParallelAnimationGroup(view_);
    auto* in = new QPropertyAnimation(incoming, "pos", group);
    // At width 400 a push moves the new view from 400 to 0 and the old from 0 to -400; a pop moves
    // them from -400 to 0 and from 0 to 400.
    in->setStartValue(QPoint(fromRight ? width : -width, 0));
    in->setEndValue(QPoint(0, 0));
    auto* out = new QPropertyAnimation(outgoing, "pos", group);
    out->setStartValue(QPoint(0, 0));
    out->setEndValue(QPoint(fromRight ? -width : width, 0));
    for (auto* animation : {in, out}) {
        animation->setDuration(transitionDuration);
        animation->setEasingCurve(QEasingCurve::InOutQuad);
    }
    QPointer<QWidget> gone = outgoing;
    QObject::connect(group, &QAbstractAnimation::finished, view_, [this, gone] {
        if (gone) {
            gone->hide();
            gone->move(0, 0);
        }
        leaving_.clear();
    });
    transition_ = group;
    group->start(QAbstractAnimation::DeleteWhenStopped);
    // Starting shows the first frame at once, so the new view never flashes over the old one.
    in->setCurrentTime(0);
}

QAbstractAnimation* ZKNavigationController::transition() const {
    return transition_;
}

// The state is checked too, because a stopped group is deleted later and transition_ may still
// point to it.
void ZKNavigationController::releaseUnlessSliding() {
    if (!transition_ || transition_->state() != QAbstractAnimation::Running) leaving_.clear();
}

// Jumping to the end, unlike stopping early, emits finished, so the old view is hidden and
// leaving_ is emptied before this returns.
void ZKNavigationController::finishTransition() {
    if (transition_ && transition_->state() == QAbstractAnimation::Running)
        transition_->setCurrentTime(transition_->totalDuration());
}
