#include "screens/CommentsViewController.h"

#include "controls/ScreenFit.h"
#include "controls/Tetherpane.h"
#include "platform/desktop/Appearance.h"
#include "platform/desktop/Localized.h"
#include "platform/desktop/ZKColors.h"
#include "screens/KTTabBar.h"
#include "screens/KTTaskIntervalsViewController.h"
#include "screens/KTTaskSettingsViewController.h"

#include <QEasingCurve>
#include <QEvent>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <algorithm>

namespace {

constexpr QSize kViewSize(300, 420);
constexpr double kAnchorY = 188;
constexpr int kTuckedIn = 5; // the hidden window's right edge lies this far inside the parent's
constexpr TetherpaneSide kRightOfPoint = 2;

} // namespace

CommentsViewController::CommentsViewController()
    : view_(new QWidget), tabBar_(new KTTabBar({localized("Details"), localized("Intervals")})),
      tabs_(new QStackedWidget), settings_(new KTTaskSettingsViewController),
      intervals_(new KTTaskIntervalsViewController) {
    view_->resize(kViewSize);
    tabBar_->setFixedHeight(32);
    tabs_->addWidget(settings_);
    tabs_->addWidget(intervals_);
    auto* layout = new QVBoxLayout(view_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(tabBar_);
    layout->addWidget(tabs_);
    tabBar_->onSelectTab = [this](int index) {
        endEditing();
        tabs_->setCurrentIndex(index);
    };
    intervals_->onDidUpdateDetails = [this] {
        if (onDidUpdateDetails) onDidUpdateDetails();
        settings_->refresh();
    };
    tabBar_->setEnable(false);
    // The window and the editor's rows take their named colours when made or filled.
    connect(&Appearance::instance(), &Appearance::changed, this, [this] {
        applyWindowColors();
        refresh();
    });
}

void CommentsViewController::applyWindowColors() {
    if (!window_) return;
    window_->setBackgroundColor(colorNamed("main_back_color", Qt::white));
    window_->setBorderColor(colorNamed("window_border_color", Qt::white));
}

CommentsViewController::~CommentsViewController() {
    endEditing();
    if (parentWindow_) parentWindow_->removeEventFilter(this);
    delete slide_;
    window_.reset();
    delete view_;
}

void CommentsViewController::setParentWindow(QWidget* window) {
    if (parentWindow_ == window) return;
    if (parentWindow_) parentWindow_->removeEventFilter(this);
    parentWindow_ = window;
    // The parent going away takes the details with it.
    if (window) window->installEventFilter(this);
}

void CommentsViewController::setSettingsSource(std::function<KTAppSettings*()> source) {
    settings_->setSettingsSource(std::move(source));
}

void CommentsViewController::setWorkTypeEditor(KTWorkTypeEditorPort* editor) {
    settings_->setWorkTypeEditor(editor);
}

Tetherpane* CommentsViewController::window() {
    if (window_ || !parentWindow_) return window_.get();
    const QPointF point(-10 - parentWindow_->width(), kAnchorY);
    window_ = Tetherpane::create(view_, point, parentWindow_, kRightOfPoint, 0);
    window_->setHasArrow(false);
    window_->setCornerRadius(9);
    applyWindowColors();
    window_->setViewMargin(1);
    window_->setBorderWidth(1);
    window_->setAttribute(Qt::WA_ShowWithoutActivating);
    window_->installEventFilter(this);
    return window_.get();
}

bool CommentsViewController::isVisible() const {
    return window_ && window_->isVisible();
}

int CommentsViewController::outlineInset() const {
    return int(window_->geometryModel().viewFrame().x() - window_->viewMargin());
}

int CommentsViewController::hiddenX() const {
    // Tucked in behind the parent, its outer edge just inside the parent's on the side it slides to.
    const QRect parent = parentWindow_->frameGeometry();
    return slidesLeft_ ? parent.x() + parent.width() - window_->width() - kTuckedIn : parent.x() + kTuckedIn;
}

void CommentsViewController::show() {
    if (isVisible() || !parentWindow_ || !window()) return;
    selectTab(0);
    window_->moveToPoint(QPointF(parentWindow_->width() - window_->width() - kTuckedIn, kAnchorY));
    // Out on the side with room on the parent's screen, wholly on that screen.
    const QRect parent = parentWindow_->frameGeometry();
    const QRect shown = besideWindow(window_->frameGeometry(), parent, 0);
    slidesLeft_ = shown.x() < parent.x();
    // The window keeps an arrow's room on its left, empty: on the right it goes under the parent.
    shownX_ = slidesLeft_ ? shown.x() : std::max(parent.x(), shown.x() - outlineInset());
    window_->setSkipRoundingOnRightSide(slidesLeft_);
    window_->setSkipRoundingOnLeftSide(!slidesLeft_);
    at_ = QPoint(hiddenX(), shown.y());
    slideStep(at_.x());
    window_->show();
    // The keys stay with the main window.
    if (QWidget* focus = window_->focusWidget()) focus->clearFocus();
    parentWindow_->raise();
    parentWindow_->activateWindow();
    refresh();
    animateDetailsShowing(true);
}

void CommentsViewController::hide() {
    if (isVisible()) animateDetailsShowing(false);
}

void CommentsViewController::animateDetailsShowing(bool showing) {
    if (!showing) endEditing();
    if (slide_) {
        slide_->disconnect(this);
        slide_->stop();
        slide_->deleteLater();
    }
    auto* slide = new QVariantAnimation(this);
    slide_ = slide;
    slide->setDuration(kSlideMilliseconds);
    slide->setEasingCurve(QEasingCurve::InOutSine);
    slide->setStartValue(at_.x());
    slide->setEndValue(showing ? shownX_ : hiddenX());
    connect(slide, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& x) { slideStep(x.toInt()); });
    connect(slide, &QVariantAnimation::finished, this, [this, slide, showing] {
        slide->deleteLater();
        slideEnded(showing);
    });
    slide->start();
}

void CommentsViewController::slideStep(int x) {
    if (!window_ || !parentWindow_) return;
    // Not from where Qt thinks the window is: that follows the window manager's reports, which
    // may tell of an interim place (the screen's top) while it frames the window as it shows.
    at_.setX(x);
    window_->move(at_);
    // Window managers need not keep it below its parent: only the part beside the parent shows.
    const QRect parent = parentWindow_->frameGeometry();
    const int width = window_->width();
    const int beside =
        slidesLeft_ ? parent.x() - x : x + width - std::max(parent.x() + parent.width(), x + outlineInset());
    if (beside >= width)
        window_->clearMask();
    else if (slidesLeft_)
        window_->setMask(QRegion(0, 0, std::max(1, beside), window_->height()));
    else
        window_->setMask(
            QRegion(std::min(width - 1, width - beside), 0, std::max(1, beside), window_->height()));
}

void CommentsViewController::slideEnded(bool showing) {
    if (showing) {
        window_->clearMask();
        window_->updateBackground();
        // Widgets drawn while the mask hid them show as drawn before (a look changed while the
        // window was hidden), and the window's own repaint leaves them as they are.
        for (QWidget* widget : window_->findChildren<QWidget*>())
            widget->update();
        return;
    }
    setTask(nullptr);
    window_->hide();
}

void CommentsViewController::finishSlide() {
    if (slide_) slide_->setCurrentTime(slide_->duration());
}

void CommentsViewController::setTask(const std::shared_ptr<KTTask>& task) {
    if (task != task_) endEditing();
    task_ = task;
    settings_->setTask(task);
    intervals_->setTask(task);
    tabBar_->setEnable(task != nullptr);
    if (!task) selectTab(0);
}

void CommentsViewController::refresh() {
    settings_->refresh();
    intervals_->refresh();
}

void CommentsViewController::endEditing() {
    settings_->endEditing();
    intervals_->endEditing();
}

void CommentsViewController::deleteButtonPressed() {
    if (selectedTab() == 1) intervals_->deleteButtonPressed();
}

void CommentsViewController::selectTab(int index) {
    if (index < 0 || index >= tabs_->count() || index == tabs_->currentIndex()) return;
    endEditing();
    tabs_->setCurrentIndex(index);
    tabBar_->setSelectedTabIndex(index);
}

int CommentsViewController::selectedTab() const {
    return tabs_->currentIndex();
}

bool CommentsViewController::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window_.get() && event->type() == QEvent::WindowDeactivate) endEditing();
    if (watched == parentWindow_.data() && event->type() == QEvent::Hide && isVisible()) {
        if (slide_) {
            slide_->disconnect(this);
            slide_->stop();
        }
        endEditing();
        setTask(nullptr);
        window_->hide();
    }
    return QObject::eventFilter(watched, event);
}
