/*
 * A field that shows a date and, if wanted, a time, with a calendar that drops down in a window of
 * its own. The window and the calendar are made on first use by pickerWindow() and
 * pullDowmCalendar(), so code that must not create them tests the members first. A press on the
 * date or a space runs showCalendar(). The chosen date comes back through
 * datePickerDidChangeDate(), which joins it with the time, stores it and tells the delegate; time
 * edits reach the delegate through timePickerDidChangeTime().
 */
#include "controls/ZKCDatePicker.h"

#include "controls/CalendarDateEdit.h"
#include "controls/ControlDrawing.h"
#include "controls/FocusedControlKeys.h"
#include "controls/ScreenFit.h"
#include "controls/YUpGeometry.h"
#include "controls/ZKCPullDownCalendar.h"
#include "controls/ZKCWindow.h"
#include "controls/ZKStaticDatePicker.h"
#include "platform/desktop/Appearance.h"
#include "platform/desktop/ZKColors.h"
#include "platform/desktop/ZKFonts.h"
#include "platform/foundation/Scheduler.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLayout>
#include <QPainter>
#include <QPointer>
#include <QStyle>
#include <cmath>

ZKCDatePicker::ZKCDatePicker(QWidget* parent) : QWidget(parent) {
    createDatePickerSubviews();
    setFont(namedFont(QStringLiteral("Helvetica Neue"), 13));
    updateColors();
    connect(&Appearance::instance(), &Appearance::changed, this, &ZKCDatePicker::updateColors);
}

ZKCDatePicker::~ZKCDatePicker() {
    // The window is our child; it must not call back into a half-destroyed picker.
    if (pickerWindow_) pickerWindow_->disconnect(this);
}

void ZKCDatePicker::createDatePickerSubviews() {
    datePicker_ = new ZKStaticDatePicker(CalendarDateEdit::YearMonthDay, this);
    datePicker_->setTransferMouseEvents(true);
    timePicker_ = new ZKStaticDatePicker(CalendarDateEdit::HourMinute, this);
    // Only the time field is connected here; new dates arrive through datePickerDidChangeDate(),
    // with the picker set as the calendar's delegate.
    connect(timePicker_, &CalendarDateEdit::dateValueEdited, this, &ZKCDatePicker::timePickerDidChangeTime);
    timePicker_->setVisible(showTime_);
}

void ZKCDatePicker::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const bool japanese = isJapaneseCalendar();
    // Rounded down to keep the fields on whole pixels. At height 40, y is 8 and the fields' Qt top
    // is 40 - 8 - 30 = 2.
    const double y = std::floor(height() / 2.0 - 12);
    const QRectF dateUp(5, y, japanese ? 130 : 80, 30);
    // Leaves a gap of 10 after the date in both layouts: 5 + 130 + 10 = 145 and 5 + 80 + 10 = 95.
    const QRectF timeUp(japanese ? 145 : 95, y, 70, 30);
    datePicker_->setGeometry(YUpGeometry::toQt(dateUp, height()).toRect());
    timePicker_->setGeometry(YUpGeometry::toQt(timeUp, height()).toRect());
}

void ZKCDatePicker::setShowTime(bool show) {
    showTime_ = show;
    // A hidden time field keeps its value, which datePickerDidChangeDate() still joins to each new
    // date.
    timePicker_->setVisible(show);
}

void ZKCDatePicker::setForceAquaAppearance(bool force) {
    forceAquaAppearance_ = force;
    // Before the window exists the flag is only stored; pickerWindow() applies it on creation.
    if (pickerWindow_) applyWindowAppearance();
}

void ZKCDatePicker::applyWindowAppearance() {
    // A default QPalette sets no colours of its own, so the window goes back to the inherited
    // ones.
    pickerWindow_->setPalette(forceAquaAppearance_ ? QApplication::style()->standardPalette() : QPalette());
}

ZKCWindow* ZKCDatePicker::pickerWindow() {
    if (!pickerWindow_) {
        pickerWindow_ = new ZKCWindow(this);
        connect(pickerWindow_, &ZKCWindow::didResignKey, this, &ZKCDatePicker::closePickerWindow);
        applyWindowAppearance();
    }
    return pickerWindow_;
}

ZKCPullDownCalendar* ZKCDatePicker::pullDowmCalendar() {
    if (!pullDowmCalendar_) {
        // The layout is chosen once, here: a later change in isJapaneseCalendar() doesn't replace
        // a calendar already made.
        pullDowmCalendar_ = new ZKCPullDownCalendar(calendarNibName(), pickerWindow());
        pickerWindow()->layout()->addWidget(pullDowmCalendar_);
        pullDowmCalendar_->setDelegate(this);
        // Hands over a font set before the calendar existed; changeEvent() passes on later ones.
        pullDowmCalendar_->setFont(font());
    }
    return pullDowmCalendar_;
}

QString ZKCDatePicker::calendarNibName() {
    return isJapaneseCalendar() ? QStringLiteral("ZKCPullDownCalendar_japan")
                                : QStringLiteral("ZKCPullDownCalendar");
}

void ZKCDatePicker::setBorderColor(const QColor& color) {
    borderColor_ = color;
    // The colour asked for and the colour painted are kept apart. An invalid one leaves the
    // painted colour alone until updateColors() next runs.
    if (color.isValid()) shownBorderColor_ = color;
    update();
}

void ZKCDatePicker::setBackColor(const QColor& color) {
    backColor_ = color;
    if (color.isValid()) shownBackColor_ = color;
    update();
}

void ZKCDatePicker::setBorderCornerRadius(double radius) {
    borderCornerRadius_ = radius;
    update();
}

// Also runs on each appearance change, so that lightGrayColor() is read again.
void ZKCDatePicker::updateColors() {
    shownBackColor_ = colorOr(backColor_, Qt::white);
    shownBorderColor_ = colorOr(borderColor_, lightGrayColor());
    update();
}

void ZKCDatePicker::setTextColor(const QColor& color) {
    timePicker_->setTextColor(color);
    datePicker_->setTextColor(color);
    // Goes through the getter, so setting a text colour already creates the calendar and its
    // window.
    pullDowmCalendar()->setTopPickerTextColor(color);
}

void ZKCDatePicker::setDate(double date) {
    date_ = date;
    datePicker_->setDateValue(date);
    timePicker_->setDateValue(date);
    // A calendar made later misses this call; showCalendar() gives it the date.
    if (pullDowmCalendar_) pullDowmCalendar_->setDate(date);
}

void ZKCDatePicker::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The fields follow by themselves; the calendar lives in its own window.
    if (event->type() == QEvent::FontChange && pullDowmCalendar_) pullDowmCalendar_->setFont(font());
}

void ZKCDatePicker::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    drawFieldBox(painter, size(), borderCornerRadius_, shownBackColor_, shownBorderColor_);
}

void ZKCDatePicker::showCalendar() {
    ZKCPullDownCalendar* calendar = pullDowmCalendar();
    const QSize size = calendar->sizeHint();
    // The calendar's top edge is level with the top of a 30 pt field; it hangs down over it.
    const QRectF frameUp(-4, 30 - size.height(), size.width(), size.height());
    // With a picker 30 high and a calendar 200 high, the y-up y is -170 and the Qt y is 30 + 170 -
    // 200 = 0, the picker's top edge.
    const QRect frame = YUpGeometry::toQt(frameUp, height()).toRect();
    ZKCWindow* window = pickerWindow();
    window->setGeometry(
        fittedToScreen(QRect(mapToGlobal(frame.topLeft()), frame.size()), mapToGlobal(rect().center())));
    window->show();
    window->raise();
    window->activateWindow();
    // Until a date has been set or chosen, date_ is empty and the date field's own value is used.
    calendar->setDate(date_.value_or(datePicker_->dateValue()));
    // Typing goes to the calendar's own field from the start, as it would in a key window.
    // With this reason the field also selects its first part, so digits typed replace it.
    calendar->topDatePicker()->setFocus(Qt::OtherFocusReason);
}

void ZKCDatePicker::closePickerWindow() {
    if (pickerWindow_ && pickerWindow_->isVisible()) pickerWindow_->hide();
    // Only the date field gives up focus. Each time edit also comes through here, and clearing
    // that field's focus would interrupt the typing.
    if (window()->focusWidget() == datePicker_) datePicker_->clearFocus();
}

void ZKCDatePicker::mousePressEvent(QMouseEvent* event) {
    // Only the date opens the calendar; the time field takes its own clicks.
    if (datePicker_->geometry().contains(event->position().toPoint())) showCalendar();
    event->accept();
}

void ZKCDatePicker::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Escape) {
        if (QWidget* focused = window()->focusWidget()) focused->clearFocus();
        // Accepted, so that in a dialog the same key doesn't also press the default button or
        // close it.
        event->accept();
        return;
    }
    if (FocusedControlKeys::isPlainSpace(*event)) {
        showCalendar();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool ZKCDatePicker::focusNextPrevChild(bool next) {
    // Tab out of a field: the delegate may know where to go.
    if (next && delegate_ && delegate_->respondsToMoveResponderToNextView()) {
        delegate_->moveResponderToNextView();
        return true;
    }
    return QWidget::focusNextPrevChild(next);
}

void ZKCDatePicker::datePickerDidChangeDate(QWidget*, double date) {
    const double joined = joinDateWithTime(date, timePicker_->dateValue());
    datePicker_->setDateValue(joined);
    // The time field gets the new day as well, because its next edit reports its whole value to
    // the delegate.
    timePicker_->setDateValue(joined);
    date_ = joined;
    if (delegate_) delegate_->datePickerDidChangeDate(this, joined);
    // A change made outside the calendar part leaves the window open, so the user can go on
    // editing.
    if (!pullDowmCalendar_->didChangeDateFromCalendar()) return;
    closePickerWindow();
    // Posted, so that activation waits until the current event is finished; the window may be gone
    // by then, hence the QPointer.
    Scheduler::main().post([window = QPointer<QWidget>(window())] {
        if (window) window->activateWindow();
    });
}

void ZKCDatePicker::moveResponderToNextView() {
    closePickerWindow();
    // The time field comes next when shown; otherwise the delegate decides, and without one that
    // responds the focus isn't moved.
    if (showTime_) {
        timePicker_->setFocus(Qt::TabFocusReason);
    } else if (delegate_ && delegate_->respondsToMoveResponderToNextView()) {
        delegate_->moveResponderToNextView();
    }
}

void ZKCDatePicker::timePickerDidChangeTime(double value) {
    closePickerWindow();
    // The value already carries the day, given to the field by setDate() or
    // datePickerDidChangeDate(), so nothing is joined here.
    if (delegate_) delegate_->datePickerDidChangeDate(this, value);
}
