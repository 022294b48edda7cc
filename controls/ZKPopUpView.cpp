/*
 * Draws a box with the selected title, opens a drop list of elements and commands, and turns the
 * title field into an inline entry when asked. The data source is asked anew for counts and
 * titles, while the selection is held here as a bare index that may point past the elements.
 * Clicks and list choices lead to a selection, a new entry or a rename, and each entry ends in
 * controlTextDidEndEditing(), which reports non-blank text to the delegate and posts a refresh.
 * The editing_ flag guards that path: while it is set, title updates are held back so that typed
 * text survives. Geometry is computed with y pointing up and converted to Qt's coordinates at the
 * point of use.
 */
#include "controls/ZKPopUpView.h"

#include "controls/YUpGeometry.h"
#include "controls/ZKPopUpList.h"
#include "controls/ZKPopUpListModel.h"
#include "controls/ZKPopUpTitleField.h"
#include "controls/ZKPopUpViewDataSource.h"
#include "controls/ZKPopUpViewDelegate.h"
#include "platform/desktop/Localized.h"
#include "platform/desktop/PlainToolTip.h"
#include "platform/desktop/ZKColors.h"
#include "platform/desktop/ZKFonts.h"
#include "platform/foundation/AlertPort.h"
#include "platform/foundation/ZKFunctions.h"
#include "platform/foundation/ZKStringHelpers.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <cmath>
#include <utility>

namespace {

constexpr double kTitleHeight = 23;
// Shrinking stops here; a title still too wide at this size is left for the field to truncate.
constexpr double kSmallestTitleSize = 12;

QString enterTaskName() {
    return localized("Enter task name...");
}

} // namespace

// The font is set before the title field exists, which is why changeEvent() tests titleField_.
// Both children must exist before the colour, frame and content calls below, as those use them
// without a check. With no data source yet the count is 0, so no entry is offered and the empty
// title field shows.
ZKPopUpView::ZKPopUpView(QWidget* parent) : QWidget(parent), placeholderTextColor_(lightGrayColor()) {
    setFont(namedFont(QStringLiteral("HelveticaNeue"), 16));
    titleField_ = new ZKPopUpTitleField(this);
    titleField_->textColor = textColor_;
    titleField_->backgroundColor = backGroundColor_;
    titleField_->onFinishKey = [this] { stopTitleEditing(); };
    titleField_->onFocusLost = [this] { controlTextDidEndEditing(); };

    placeHolderString_ = new QLabel(enterTaskName(), this);
    placeHolderString_->setTextFormat(Qt::PlainText);
    placeHolderString_->setAlignment(Qt::AlignCenter);
    placeHolderString_->setAttribute(Qt::WA_TransparentForMouseEvents);
    setPlaceholderTextColor(placeholderTextColor_);

    updateTitleFieldFrame();
    updateContent();
    setIndexOfSelectElement(0);
}

ZKPopUpView::~ZKPopUpView() {
    pendingDropList_.cancel();
    pendingRestart_.cancel();
    // An open list is closed as this view's base deletes it, when this view is gone already.
    if (dropList_) dropList_->onHidden = nullptr;
}

qint64 ZKPopUpView::elementCount() const {
    return dataSource_ ? dataSource_->numberElementsforPopUpView(const_cast<ZKPopUpView*>(this)) : 0;
}

// The data source's own answer wins; without one, entry is offered for exactly one element. No
// data source counts as 0 elements and so offers none.
bool ZKPopUpView::offersEntry() const {
    auto* self = const_cast<ZKPopUpView*>(this);
    const auto answer = dataSource_ ? dataSource_->popUpViewNeedShowTextField(self) : std::nullopt;
    return answer.value_or(elementCount() == 1);
}

bool ZKPopUpView::isInside(QPointF point) const {
    return point.x() > 0 && point.x() < width() && point.y() > 0 && point.y() < height();
}

void ZKPopUpView::updateContent() {
    updateContextMenu();
    configureView();
}

// With entry offered and none open, only the placeholder shows; once an entry is open the field
// replaces it. Without an offer the field shows the title. The arrow image depends on the offer
// alone, so it stays hidden during an entry that was offered.
void ZKPopUpView::configureView() {
    const bool entry = offersEntry();
    // An open entry keeps its field whatever the elements became meanwhile (a sync, a recorded
    // interval): hidden, it would lose the keyboard and end with half its text. Its end comes here again.
    titleField_->setVisible(!entry || editing_);
    if (arrowImageView_) arrowImageView_->setVisible(!entry);
    placeHolderString_->setVisible(entry && !editing_);
}

QString ZKPopUpView::selectedPlainTitle() const {
    // The data source answers only for its elements; the index may point past them.
    if (!dataSource_ || indexOfSelectElement_ < 0 || indexOfSelectElement_ >= elementCount()) return {};
    auto* self = const_cast<ZKPopUpView*>(this);
    return plainTitle(dataSource_->popUpViewElementWithIndex(self, indexOfSelectElement_),
                      dataSource_->popUpViewElementDetailsWithIndex(self, indexOfSelectElement_));
}

// Checks nothing itself: the caller must make sure there is a data source and that the index lies
// within its count.
void ZKPopUpView::showSelectedTitle() {
    ZKPopUpTitleField::Title title;
    title.title = dataSource_->popUpViewElementWithIndex(this, indexOfSelectElement_);
    title.details = dataSource_->popUpViewElementDetailsWithIndex(this, indexOfSelectElement_);
    // The laid-out width: the field's own may be stale while a resize waits for the view to show.
    title.size = fittingTitleSize(plainTitle(title.title, title.details), titleFieldWidth() - 10);
    // This also sets the field's text() and title().size, which updateTitleFieldFrame() reads, so
    // the frame is to be updated after it.
    titleField_->setTitle(title);
}

// Steps down from the view's font size one point at a time. From 16, a text that is too wide at 16
// and 15 but fits at 14 gives 14; if 13 is too wide as well, 12 is taken without measuring. A font
// already at 12 or smaller keeps its size.
double ZKPopUpView::fittingTitleSize(const QString& text, double room) {
    if (fittedTitle_ && fittedTitle_->text == text && fittedTitle_->room == room &&
        fittedTitle_->font == font())
        return fittedTitle_->size;
    double size = fontSize(font());
    while (size > kSmallestTitleSize &&
           QFontMetricsF(resizedFont(font(), size)).horizontalAdvance(text) > room)
        size -= 1;
    // The key holds the view's unshrunk font, since that is what the next call compares against.
    fittedTitle_ = FittedTitle{text, font(), room, size};
    return size;
}

// An open entry is skipped because showing the title would overwrite what is being typed.
void ZKPopUpView::remeasureSelectedTitle() {
    if (!editing_ && indexOfSelectElement_ >= 0 && indexOfSelectElement_ < elementCount())
        showSelectedTitle();
}

void ZKPopUpView::updateSelectedElement() {
    if (editing_ || indexOfSelectElement_ >= elementCount()) return;
    showSelectedTitle();
    updatePlainToolTip(titleField_, titleField_->text());
}

void ZKPopUpView::setIndexOfSelectElement(qint64 index) {
    if (index == NotFound || index == -1) return;
    // A slide still running would select its own element when it lands, after this one.
    landTitleSlides();
    // Stored even while an entry is open or when the index is past the elements. In the first case
    // the title catches up through the refresh posted when the entry ends; in the second the field
    // keeps its old title.
    indexOfSelectElement_ = index;
    if (editing_) return;
    // The title goes first because the frame's baseline shift depends on its fitted size.
    if (index >= 0 && index < elementCount()) showSelectedTitle();
    updateTitleFieldFrame();
    configureView();
    selectedItemDidUpdate();
    update();
}

// With no element or just one, the tooltip is the entry prompt rather than a title.
void ZKPopUpView::selectedItemDidUpdate() {
    setToolTip(plainToolTip(elementCount() > 1 ? selectedPlainTitle() : enterTaskName()));
}

// Normally leaves room for the chevron, whose left end is at width - 32: a width of 200 gives 168
// + 2 = 170. When the triangle is ignored the field takes the full 200.
double ZKPopUpView::titleFieldWidth() const {
    return ignoreTriangleWhenAlign_ ? width() : std::trunc(width() - 15 - 17) + 2;
}

void ZKPopUpView::updateTitleFieldFrame() {
    const double h = height();
    // Measured from the bottom edge: a height of 30 gives 3 + 2 = 5, so without offset or shift
    // the field spans 5 to 28. Subtracting from y below therefore lowers the text.
    double y = std::trunc(h * 0.5 - 12) + 2;
    const double fieldWidth = titleFieldWidth();
    // The shift applies to a shown title, not to an open entry. A title fitted at 16 moves down by
    // 2 and one at 15 by 1; an empty field counts as 18 and stays put.
    if (adjustBaseline_ && !editing_) {
        const double p = titleField_->text().isEmpty() ? 18 : titleField_->title().size;
        if (doublesEqual(p, 17, 0.1))
            y -= 1;
        else if (doublesEqual(p, 16, 0.1))
            y -= 2;
        else if (doublesEqual(p, 15, 0.1))
            y -= 1;
        else if (doublesEqual(p, 14, 0.1))
            y -= 2;
        else if (p <= 13)
            y -= 3;
    }
    const QRectF frame(titleOffset_.x(), y + titleOffset_.y(), fieldWidth, kTitleHeight);
    const QRect qtFrame = YUpGeometry::toQt(frame, h).toRect();
    titleField_->setGeometry(qtFrame);
    // The placeholder shares the field's rectangle, so swapping one for the other does not move
    // the text.
    placeHolderString_->setGeometry(qtFrame);
}

// Only marks the rows as outdated; they are rebuilt when dropList() is next called.
void ZKPopUpView::updateContextMenu() {
    dropListStale_ = true;
    if (dropList_ && dropList_->isVisible()) dropList_->hide();
}

ZKPopUpList* ZKPopUpView::dropList() {
    if (!dropList_) {
        dropList_ = new ZKPopUpList(this);
        dropList_->onHidden = [this] { setIsDrop(false); };
        dropList_->onChosen = [this](int row) {
            // The row as the user saw it: the list is closed and its rows are not read again.
            if (const auto element = dropList_->model()->elementAt(row)) return selectItem(*element);
            if (const auto command = dropList_->model()->commandAt(row)) (this->*commandActions_.at(*command))();
        };
    }
    if (dropListStale_) fillDropList();
    return dropList_;
}

// The model's commands and commandActions_ are filled in step, because a chosen command comes back
// as a position in that vector. With both enabled, 0 adds and 1 resets; with only the reset
// enabled, 0 resets. Any new command must be pushed to both.
void ZKPopUpView::fillDropList() {
    dropListStale_ = false;
    std::vector<ZKPopUpListModel::Action> commands;
    commandActions_.clear();
    const bool addTask = dataSource_ && dataSource_->enabledAddAction();
    if (addTask) {
        commands.push_back({localized("Add Task"), QKeySequence(Qt::CTRL | Qt::Key_N), true});
        commandActions_.push_back(&ZKPopUpView::addNewElement);
    }
    if (dataSource_ && dataSource_->enabledResetFiltersAction()) {
        commands.push_back({localized("Reset Filters"), {}, !addTask}); // "Add Task" brought one already
        commandActions_.push_back(&ZKPopUpView::resetFilters);
    }
    // Titles are asked when drawn: the data source's rows may change meanwhile.
    auto titles = [this](qint64 index) {
        // The count is checked again on each request, so a row whose element has gone since the
        // rows were set draws as empty.
        return dataSource_ && index < elementCount() ? dataSource_->popUpViewElementWithIndex(this, index)
                                                     : QString();
    };
    dropList_->model()->setRows(elementCount(), titles, std::move(commands), indexOfSelectElement_);
}

// The user's choice, unlike setIndexOfSelectElement(), is reported to the delegate. That comes
// last, when the index and the title already match the choice.
void ZKPopUpView::selectItem(qint64 index) {
    landTitleSlides(); // as setIndexOfSelectElement
    indexOfSelectElement_ = index;
    showSelectedTitle();
    selectedItemDidUpdate();
    if (delegate_) delegate_->popUpViewDidSelectElementWithIndex(this, index);
}

// Reopens the list after the reset, so the user sees the rows as the data source now gives them.
void ZKPopUpView::resetFilters() {
    if (!delegate_ || !delegate_->respondsToPopUpViewResetFilters()) return;
    delegate_->popUpViewResetFilters(this);
    showDropList();
}

void ZKPopUpView::showDropList() {
    setIsDrop(!isDrop_);
    // The check mark follows the selection, which may have changed since the rows were set.
    dropListStale_ = true;
    // Just under the lower-left corner.
    dropList()->popUpAt(mapToGlobal(YUpGeometry::toQt(QPointF(-1, -3), height()).toPoint()), width());
    update();
}

// Entry starts at once if the data source allows it or, when it gives no answer, if there is
// exactly one element. Otherwise the list waits 0.2 seconds, which lets a double click cancel it
// and start a rename instead.
void ZKPopUpView::mousePressEvent(QMouseEvent* event) {
    QWidget::mousePressEvent(event);
    if (editing_ || !isInside(event->position())) return;
    const auto canStart = dataSource_ ? dataSource_->popUpViewCanStartEditing(this) : std::nullopt;
    if (canStart.value_or(elementCount() == 1)) {
        setIsDrop(false);
        startNewElementEntry();
        return;
    }
    pendingDropList_.cancel();
    QPointer<ZKPopUpView> self(this);
    pendingDropList_ = Scheduler::main().postDelayed(0.2, [self] {
        if (self) self->showDropList();
    });
}

void ZKPopUpView::mouseDoubleClickEvent(QMouseEvent* event) {
    // Returning here before the cancel below lets the pending list still open on a double click
    // when the view is not editable.
    if (editing_ || !isInside(event->position()) || !editable_) return;
    pendingDropList_.cancel();
    if (titleField_->text() == localized("Other")) return;
    // Always a rename, whatever entry was offered before the elements came.
    newElement_ = false;
    if (delegate_) delegate_->popUpViewWillRenameElementWithIndex(this, indexOfSelectElement_);
    // The field may hold "title details"; only the title itself is offered for renaming.
    if (dataSource_)
        titleField_->setText(dataSource_->popUpViewElementWithIndex(this, indexOfSelectElement_));
    setIsDrop(false);
    startEditingTitleField();
}

void ZKPopUpView::addNewElement() {
    if (editing_) return;
    // A placeholder that is not hidden means entry is already on offer, so the delegate is not
    // asked. isHidden() looks at the label's own state, whereas isVisible() would also be false
    // while a parent is not shown.
    if (!placeHolderString_->isHidden()) return startNewElementEntry();
    if (!delegate_) return;
    QPointer<ZKPopUpView> self(this);
    delegate_->shouldAddNewElementPopUpViewCompletion(this, [self](bool add) {
        // The delegate may answer late: an entry opened meanwhile keeps its own kind.
        if (self && add && !self->editing_) self->startNewElementEntry();
    });
}

// The field is shown and emptied before the editing starts, so that it can take the keyboard and
// opens without the old title.
void ZKPopUpView::startNewElementEntry() {
    newElement_ = true;
    titleField_->show();
    placeHolderString_->hide();
    titleField_->clear();
    startEditingTitleField();
}

bool ZKPopUpView::canFinishingEditable() const {
    return !titleField_->text().isEmpty();
}

void ZKPopUpView::startEditingTitleField() {
    // Set before the focus and frame calls: the frame drops its baseline shift only when it sees
    // the flag.
    editing_ = true;
    titleField_->setEditing(true);
    titleField_->setFocus();
    updateTitleFieldFrame();
}

// Leaves editing_ alone. controlTextDidEndEditing() clears it beforehand, so the frame gets its
// shown-title position back.
void ZKPopUpView::stopEditingTitleField() {
    titleField_->setEditing(false);
    updateTitleFieldFrame();
}

void ZKPopUpView::stopTitleEditing() {
    // Ends the entry through focus loss, which may wait in an alert while the view goes.
    const QPointer<ZKPopUpView> self(this);
    if (titleField_->hasFocus()) titleField_->clearFocus();
    // If the focus loss has already ended the entry, this returns at once; it does the work when
    // the field did not have the focus.
    if (self) controlTextDidEndEditing();
}

// Does not touch newElement_ or the text, so the entry reopens as the same kind it was.
void ZKPopUpView::restartEditingTitle() {
    pendingRestart_.cancel();
    QPointer<ZKPopUpView> self(this);
    pendingRestart_ = Scheduler::main().postDelayed(0.1, [self] {
        if (self) self->startEditingTitleField();
    });
}

// Blank text drops a new entry and brings the selected title back, but makes a rename alert and
// reopen. Other text goes to the delegate as an addition or a new title, exactly as typed: the
// blank check's result is only tested for being empty.
void ZKPopUpView::controlTextDidEndEditing() {
    if (!editing_) return;
    // Cleared first, because ending the entry or showing the alert can take the focus and call
    // this again; the second call then stops at the test above.
    editing_ = false;
    const QString text = titleField_->text();
    if (validateStringForSpaces(text.toStdString()).empty()) {
        stopEditingTitleField();
        if (newElement_) {
            setIndexOfSelectElement(indexOfSelectElement_);
            newElement_ = false;
            configureView();
        } else {
            // The view may go while the message waits.
            QPointer<ZKPopUpView> self(this);
            showAlert(localized("Please enter the task name.").toStdString());
            if (self) restartEditingTitle();
        }
        return;
    }
    stopEditingTitleField();
    if (newElement_) {
        newElement_ = false;
        if (delegate_) delegate_->popUpViewAddNewElementsWithTitle(this, text);
        selectedItemDidUpdate();
    } else if (delegate_) {
        delegate_->endEditingElementWithIndexNewTitle(indexOfSelectElement_, text);
    }
    QPointer<ZKPopUpView> self(this);
    // Posted so that it runs after the delegate and the current caller have returned. The title is
    // refreshed before the frame, which depends on its size. Should another entry have opened by
    // then, its text is left alone.
    Scheduler::main().post([self] {
        if (!self) return;
        self->updateSelectedElement();
        self->updateTitleFieldFrame();
        self->configureView();
        self->updateContextMenu();
        self->setToolTip(plainToolTip(self->selectedPlainTitle()));
    });
}

void ZKPopUpView::setIndexOfElementWithAnimationCompletionHandler(qint64 index, bool animated,
                                                                  std::function<void(bool)> completion) {
    selectedItemDidUpdate();
    // Tested before stopTitleEditing(), which would otherwise discard a blank new entry or reopen
    // a blank rename instead of reporting false.
    if (editing_ && validateStringForSpaces(titleField_->text().toStdString()).empty()) {
        showAlert(localized("Please enter the task name.").toStdString());
        if (completion) completion(false);
        return;
    }
    stopTitleEditing();
    if (!animated) {
        setIndexOfSelectElement(index);
        updateContent();
        if (completion) completion(true);
        return;
    }
    landTitleSlides();
    titleSlide_ = new QPropertyAnimation(titleField_, "pos", this);
    titleSlide_->setDuration(500);
    titleSlide_->setStartValue(titleField_->pos());
    // Up by the view's height.
    const QPointF start = YUpGeometry::fromQt(QPointF(titleField_->pos()), height());
    // With a height of 30, a field whose Qt top is 2 ends at -28, out of sight above the view.
    titleSlide_->setEndValue(YUpGeometry::toQt(start + QPointF(0, height()), height()).toPoint());
    connect(titleSlide_, &QPropertyAnimation::finished, this, [this, index, completion] {
        // Selecting also puts the field back in its frame and, through landTitleSlides(), releases
        // the finished slide.
        setIndexOfSelectElement(index);
        updateContent();
        if (completion) completion(true);
    });
    titleSlide_->start();
}

void ZKPopUpView::landTitleSlides() {
    // A slide still running lands first, so that its completion runs too; that completion may
    // start another slide, which lands as well. A slide may be the caller's own sender (this runs
    // from its completion), so it is deleted later.
    while (QPropertyAnimation* slide = std::exchange(titleSlide_, nullptr)) {
        // Jumping to the end makes the animation emit finished right here, so its selection and
        // completion have run before the loop goes on. A slide that has already finished is just
        // deleted.
        if (slide->state() == QAbstractAnimation::Running) slide->setCurrentTime(slide->duration());
        slide->deleteLater();
    }
}

void ZKPopUpView::setIgnoreTriangleWhenAlign(bool ignore) {
    ignoreTriangleWhenAlign_ = ignore;
    updateTitleFieldFrame();
}

// Only records the state and turns the chevron; it neither opens nor closes the list.
void ZKPopUpView::setIsDrop(bool drop) {
    isDrop_ = drop;
    update();
}

// Also recolours the title and the placeholder, though textColor() keeps its value. To give those
// their own colours, call setTextColor() and setPlaceholderTextColor() after this.
void ZKPopUpView::setTintColor(const QColor& color) {
    tintColor_ = color;
    titleField_->textColor = color;
    setPlaceholderTextColor(color);
    update();
}

// The field's textColor and its palette are separate settings, so both are kept at the same
// colour.
void ZKPopUpView::setTextColor(const QColor& color) {
    textColor_ = color;
    titleField_->textColor = color;
    setPaletteColor(titleField_, QPalette::Text, color);
    update();
}

void ZKPopUpView::setPlaceholderTextColor(const QColor& color) {
    placeholderTextColor_ = color;
    setPaletteColor(placeHolderString_, QPalette::WindowText, color);
}

void ZKPopUpView::setTextAligmant(Qt::Alignment alignment) {
    textAligmant_ = alignment;
    titleField_->titleAlignment = alignment;
    titleField_->setAlignment(alignment | Qt::AlignVCenter);
}

void ZKPopUpView::setBackGroundColor(const QColor& color) {
    backGroundColor_ = color;
    titleField_->backgroundColor = color;
    setPaletteColor(titleField_, QPalette::Base, color);
    update();
}

void ZKPopUpView::setTitleOffset(QPointF offset) {
    titleOffset_ = offset;
    updateTitleFieldFrame();
}

void ZKPopUpView::setArrowImage(const QImage& image) {
    if (!arrowImageView_) arrowImageView_ = new QLabel(this);
    arrowImageView_->setAttribute(Qt::WA_TransparentForMouseEvents);
    arrowImageView_->setPixmap(QPixmap::fromImage(image));
    // The size is in logical units: an image 40 pixels wide at a ratio of 2 counts as 20. In a
    // view 200 wide its left edge is then at 169.5, leaving 10.5 at the right.
    const QSizeF size = image.deviceIndependentSize();
    const QRectF frame(width() - 10.5 - size.width(), height() * 0.5 - size.height() * 0.5, size.width(),
                       size.height());
    arrowImageView_->setGeometry(YUpGeometry::toQt(frame, height()).toRect());
    arrowImageView_->show();
    // Comes after show(), so that the arrow is hidden again if entry is on offer.
    configureView();
}

void ZKPopUpView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double w = width();
    const double h = height();
    painter.setPen(QPen(tintColor_, 1));
    painter.setBrush(backGroundColor_);
    // The half-point inset keeps the 1-point outline wholly inside the widget.
    painter.drawRoundedRect(YUpGeometry::toQt(QRectF(0.5, 0.5, w - 1, h - 1), h), 5, 5);

    // The chevron points down while the list is closed and up while it is open.
    const double y0 = isDrop_ ? h * 0.5 - 3.5 : h * 0.5 + 3.5;
    const double d = isDrop_ ? 7 : -7;
    QPainterPath chevron;
    chevron.moveTo(w - 15, y0);
    chevron.lineTo(w - 23.5, y0 + d);
    chevron.lineTo(w - 32, y0);
    // Set only now, because the box above was converted by toQt() while the chevron's points are
    // still y-up. At height 30 the closed chevron runs from 18.5 down to its tip at 11.5.
    painter.setTransform(YUpGeometry::painterTransform(h));
    painter.setPen(QPen(tintColor_, 1.3));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(chevron);
}

void ZKPopUpView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A layout gives the view its width only when it shows: the title is measured against it again.
    remeasureSelectedTitle();
    updateTitleFieldFrame();
}

void ZKPopUpView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The field is still null when the constructor's setFont() sends this event.
    if (event->type() == QEvent::FontChange && titleField_) {
        remeasureSelectedTitle();
        updateTitleFieldFrame();
    }
}
