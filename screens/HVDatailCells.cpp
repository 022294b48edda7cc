/*
 * Builds the rows of the detail editor: text, counts, work type, due date checks, due date and
 * tags. Values come in through setTitleValue and go back through the delegate under the row's key.
 * The text, count and tags rows store when their editing ends, while the pop-up, the check boxes
 * and the date picker store as soon as the user changes them. Code that fills a control must
 * therefore not be taken for a user's choice, and several rows guard against that.
 */
#include "screens/HVDatailCells.h"

#include "controls/HVPopUpButton.h"
#include "controls/HelpPopover.h"
#include "controls/ZKCDatePicker.h"
#include "platform/desktop/Appearance.h"
#include "platform/desktop/Localized.h"
#include "platform/desktop/ZKColors.h"
#include "screens/HVDatailTextView.h"
#include "screens/HVTagsControl.h"
#include "screens/logic/details/HVDatailRowKeys.h"
#include "screens/logic/details/KTIntervalCount.h"

#include <QAbstractTextDocumentLayout>
#include <QCheckBox>
#include <QLabel>
#include <QTextDocument>
#include <QToolButton>
#include <cmath>

namespace {

constexpr int kMargin = 14;
constexpr int kLabelHeight = 20;
constexpr int kMinTextRowHeight = 50;

QFont fieldFont() {
    QFont font(QStringLiteral("Helvetica Neue"));
    font.setPixelSize(14);
    return font;
}

QColor labelColor(bool hasTask) {
    return hasTask ? colorNamed("details_fields_label_color", QColor::fromRgbF(0.5, 0.5, 0.5))
                   : colorNamed("details_disabled_fields_label_color", QColor(0xaa, 0xaa, 0xaa));
}

QColor fieldTextColor() {
    return colorNamed("details_fields_text_color", QColor::fromRgbF(0.43, 0.43, 0.43));
}

void setLabel(QLabel* label, const QString& title, bool hasTask) {
    label->setText(title);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, labelColor(hasTask));
    label->setPalette(palette);
}

// A style sheet fixes a widget's palette when it is set, so it is set again when the look changes.
void styleTextView(HVDatailTextView* view) {
    const QColor border = colorNamed("details_fields_border_color", QColor::fromRgbF(0.7, 0.7, 0.7));
    // The selector names the class, so the border stays off child widgets such as scroll bars,
    // which a bare rule would reach as well.
    view->setStyleSheet(
        QStringLiteral("HVDatailTextView { border: 1px solid %1; border-radius: 4px; }").arg(border.name()));
}

HVDatailTextView* makeTextView(QWidget* parent) {
    auto* view = new HVDatailTextView(parent);
    view->setFont(fieldFont());
    styleTextView(view);
    // The view is also the connection's context object, so the connection ends with the view and
    // the captured pointer is not used after that.
    QObject::connect(&Appearance::instance(), &Appearance::changed, view, [view] { styleTextView(view); });
    return view;
}

// The text rows' and count rows' editing: focus starts it, Return and Escape end it and give the
// keys to the row itself, Tab moves on.
template <class Cell>
void wireTextView(Cell* cell, HVDatailTextView* view, HVCustomCellDelegate& delegate,
                  std::function<void()> focusIn) {
    view->onFocusIn = std::move(focusIn);
    view->onEndEditingCommand = [cell] {
        // Editing ends before the focus moves. If the move then reports onFocusMovedAway,
        // endEditing finds the row no longer editing and the value is not stored twice. With the
        // focus on the row itself, HVCustomCell keeps plain keys from the window's shortcuts.
        cell->endEditing();
        cell->setFocus(Qt::OtherFocusReason);
    };
    // The delegate is captured by reference here and in the cell, so it has to outlive the row.
    view->onNextKeyView = [cell, &delegate] { delegate.customCellNextKeyView(*cell); };
    view->onFocusMovedAway = [cell] { cell->endEditing(); };
}

std::vector<std::string> textsOf(const Value& value) {
    std::vector<std::string> texts;
    // Anything but an array gives an empty list, so callers need not check the kind first.
    if (value.isArray())
        for (const Value& text : value.array())
            texts.push_back(text.text());
    return texts;
}

} // namespace

// ---- Title and notes ---------------------------------------------------------------------------

HVTextCellView::HVTextCellView(std::string key, HVCustomCellDelegate& delegate, QWidget* parent)
    : HVCustomCell(std::move(key), delegate, parent), textView_(makeTextView(this)) {
    textView_->setDetectsLinks(true);
    textView_->setCopyPasteDelegate(this);
    if (cellKey() == kNoteRowKey) textView_->setPlaceholder(localized("Write a comment..."));
    wireTextView(this, textView_, delegate, [this] { startEditing(); });
    QObject::connect(textView_, &QPlainTextEdit::textChanged, this, [this] {
        // The view can still hold the focus after endEditing was called from outside, for instance
        // when the window lost the keys. The next typed character then starts editing again, so
        // that text is stored too. A change made by code while the view has no focus neither
        // starts editing nor reaches the delegate.
        if (!isEditing() && textView_->hasFocus()) startEditing();
        if (isEditing()) this->delegate().customCellDidChangeText(*this);
    });
}

void HVTextCellView::setTitleValue(const QString& title, const Value& value, bool hasTask) {
    setLabel(titleLabel(), title, hasTask);
    setEditable(hasTask);
    const QString text = value.isNone() ? QString() : QString::fromStdString(value.text());
    // Equal text is not set again, because setPlainText would move the cursor to the start and
    // drop the undo history.
    if (textView_->toPlainText() != text) textView_->setPlainText(text);
    textView_->updateLinks();
}

void HVTextCellView::setEditable(bool editable) {
    textView_->setReadOnly(!editable);
    // Read-only alone would still let a click or Tab put the cursor in the field; without a focus
    // policy the disabled row is passed over.
    textView_->setFocusPolicy(editable ? Qt::StrongFocus : Qt::NoFocus);
    QPalette palette = textView_->palette();
    palette.setColor(QPalette::Text, editable ? fieldTextColor() : QColor(Qt::lightGray));
    textView_->setPalette(palette);
}

void HVTextCellView::makeFirstResponder() {
    textView_->setFocus(Qt::TabFocusReason);
}

void HVTextCellView::storeWithoutEnding() {
    // The row stays in editing, so the later endEditing stores once more with whatever was typed
    // since.
    if (isEditing()) store();
}

void HVTextCellView::didStore(const Value&) {
    // The delegate's answer is not shown: the field already holds the stored text, and only its
    // links need finding again.
    textView_->updateLinks();
}

void HVTextCellView::textInputViewDidPaste(ZKTextInputView&) {
    textView_->updateLinks();
}

Value HVTextCellView::editedValue() const {
    return Value(textView_->toPlainText().toStdString());
}

int HVTextCellView::heightForText() const {
    // A separate document is laid out because the one inside a QPlainTextEdit reports its height
    // in lines, not pixels. Font and width have to match the field's, or the lines would wrap
    // elsewhere.
    QTextDocument measured;
    measured.setDefaultFont(fieldFont());
    measured.setDocumentMargin(0);
    // 28 is the margin on both sides. The lower bound matters before the row has a size, as a
    // negative text width would turn wrapping off.
    measured.setTextWidth(std::max(1, width() - 28));
    measured.setPlainText(textView_->toPlainText());
    const double used = measured.documentLayout()->documentSize().height() + 4;
    // A text 40 high gives 44 with the allowance and a row of 74; one 10 high would give 44 and is
    // raised to 50.
    return std::max(kMinTextRowHeight, int(std::floor(used)) + 30);
}

void HVTextCellView::resizeEvent(QResizeEvent*) {
    titleLabel()->setGeometry(kMargin, 2, width() - 2 * kMargin, kLabelHeight);
    // Label and gaps take 26 of the height: in a row of 50 the field starts at 22, is 24 high and
    // leaves 4 below.
    textView_->setGeometry(kMargin, kLabelHeight + 2, width() - 2 * kMargin, height() - kLabelHeight - 6);
}

// ---- Counts ------------------------------------------------------------------------------------

HVIntervalsCellView::HVIntervalsCellView(std::string key, HVCustomCellDelegate& delegate, QWidget* parent)
    : HVCustomCell(std::move(key), delegate, parent), textView_(makeTextView(this)) {
    textView_->setOnlyDigits(true);
    textView_->setMaximumDigits(4);
    wireTextView(this, textView_, delegate, [this] {
        // A shown 0 makes room for the new count.
        if (textView_->toPlainText() == QStringLiteral("0")) textView_->clear();
        // Comes after the clearing. If nothing is typed, editedValue gives none and the stored
        // count returns to the field through didStore.
        startEditing();
    });
    titleLabel()->setGeometry(kMargin, 5, 180, kLabelHeight);
    textView_->setGeometry(200, 2, 60, 26);
}

void HVIntervalsCellView::setTitleValue(const QString& title, const Value& value, bool hasTask) {
    setLabel(titleLabel(), title, hasTask);
    textView_->setReadOnly(!hasTask);
    textView_->setFocusPolicy(hasTask ? Qt::StrongFocus : Qt::NoFocus);
    updateValue(value);
}

void HVIntervalsCellView::updateValue(const Value& value) {
    // None and negative numbers show as an empty field, while 0 is a real count and shows as "0".
    const bool shown = !value.isNone() && value.toInt64() >= 0;
    textView_->setPlainText(shown ? QString::number(value.toInt64()) : QString());
    // The option is read, changed and put back, so its other settings stay as they were.
    QTextOption option = textView_->document()->defaultTextOption();
    option.setAlignment(Qt::AlignHCenter);
    textView_->document()->setDefaultTextOption(option);
}

void HVIntervalsCellView::makeFirstResponder() {
    textView_->setFocus(Qt::TabFocusReason);
}

Value HVIntervalsCellView::editedValue() const {
    // No digits: none, which changes nothing.
    const auto count = KTIntervalCount::fromText(textView_->toPlainText().toStdString());
    return count ? Value(std::uint64_t(*count)) : Value();
}

void HVIntervalsCellView::didStore(const Value& stored) {
    // The field is rewritten from what the delegate says is stored, so a count that was refused or
    // adjusted does not stay on show.
    updateValue(stored);
}

// ---- Work type ---------------------------------------------------------------------------------

namespace {
// These two mark the entries that are not work types. They share the item data with the real ids,
// so no work type may use either as its id.
const QString kDefaultWorkType = QStringLiteral("default_work_type");
const QString kCreateWorkType = QStringLiteral("create_work_type");
} // namespace

HVTaskWorkTypeCellView::HVTaskWorkTypeCellView(std::string key, HVCustomCellDelegate& delegate,
                                               QWidget* parent)
    : HVCustomCell(std::move(key), delegate, parent), popUp_(new HVPopUpButton(this)),
      helpButton_(new QToolButton(this)) {
    popUp_->setFont(fieldFont());
    titleLabel()->setGeometry(kMargin, 4, 200, kLabelHeight);
    popUp_->setGeometry(kMargin, 26, 200, 26);
    helpButton_->setText(QStringLiteral("?"));
    helpButton_->setAutoRaise(true);
    helpButton_->setGeometry(kMargin + 206, 29, 20, 20);
    help_ = new HelpPopover(*helpButton_, localized("Activity help"), Scheduler::main());
    QObject::connect(helpButton_, &QToolButton::clicked, this, [this] { help_->show(); });
    // activated comes only from the user, not from setCurrentIndex, and it comes even when the
    // current item is chosen again.
    QObject::connect(popUp_, qOverload<int>(&QComboBox::activated), this, [this] { didChooseItem(); });
}

void HVTaskWorkTypeCellView::configurate(const WorkTypes& types, std::function<void()> createWorkType) {
    filling_ = true;
    createWorkType_ = std::move(createWorkType);
    // After the refill the first item is current, whatever was chosen before, so setTitleValue has
    // to follow to show the task's work type.
    popUp_->clear();
    popUp_->addItem(localized("Default"), kDefaultWorkType);
    for (const auto& [id, title] : types)
        popUp_->addItem(QString::fromStdString(title), QString::fromStdString(id));
    // The entry for a new work type, with its separator, is offered only when there is a function
    // to run for it.
    if (createWorkType_) {
        popUp_->insertSeparator(popUp_->count());
        popUp_->addItem(localized("Add Work Type"), kCreateWorkType);
    }
    filling_ = false;
}

void HVTaskWorkTypeCellView::setTitleValue(const QString& title, const Value& value, bool hasTask) {
    filling_ = true;
    setLabel(titleLabel(), title, hasTask);
    popUp_->setEnabled(hasTask);
    helpButton_->setEnabled(hasTask);
    const QString id = value.isNone() ? QString() : QString::fromStdString(value.text());
    // findData gives -1 for an id that is not in the list, for instance a removed work type, and
    // the bound turns that into 0, the default entry. With two types listed, the second is at
    // index 2.
    const int index = id.isEmpty() ? 0 : std::max(0, popUp_->findData(id));
    // Without a task nothing is selected; currentData is then empty, and so is the remembered id.
    popUp_->setCurrentIndex(hasTask ? index : -1);
    cachedWorkTypeID_ = popUp_->currentData().toString();
    filling_ = false;
}

void HVTaskWorkTypeCellView::didChooseItem() {
    if (filling_) return;
    const QString chosen = popUp_->currentData().toString();
    if (chosen.isEmpty()) return;
    if (chosen == kCreateWorkType) {
        // Adding is a command, not a value: the pop-up goes back to the last real choice before
        // the function runs, and nothing is stored here.
        popUp_->setCurrentIndex(std::max(0, popUp_->findData(cachedWorkTypeID_)));
        if (createWorkType_) createWorkType_();
        return;
    }
    cachedWorkTypeID_ = chosen;
    // The default entry is stored as an empty id, which setTitleValue turns back into index 0.
    delegate().customCellWithKeyDidChangeValue(
        cellKey(), Value(chosen == kDefaultWorkType ? std::string() : chosen.toStdString()));
}

void HVTaskWorkTypeCellView::makeFirstResponder() {
    popUp_->setFocus(Qt::TabFocusReason);
}

// ---- Due date checks ---------------------------------------------------------------------------

HVTwoChecksCellView::HVTwoChecksCellView(std::string key, HVCustomCellDelegate& delegate, QWidget* parent)
    : HVCustomCell(std::move(key), delegate, parent), dueDate_(new QCheckBox(localized("Due date"), this)),
      allDay_(new QCheckBox(localized("All day"), this)) {
    titleLabel()->hide();
    dueDate_->setGeometry(kMargin, 0, 120, 20);
    allDay_->setGeometry(kMargin + 130, 0, 120, 20);
    // clicked, unlike toggled, stays silent on setChecked, so setStates can fill the boxes without
    // storing anything.
    QObject::connect(dueDate_, &QCheckBox::clicked, this, [this](bool on) {
        this->delegate().customCellWithKeyDidChangeValue(cellKey(), Value(on));
    });
    QObject::connect(allDay_, &QCheckBox::clicked, this, [this](bool on) {
        // The row serves two fields, so this box stores under a key of its own instead of the
        // row's.
        this->delegate().customCellWithKeyDidChangeValue("kAllDayTaskKey", Value(on));
    });
}

void HVTwoChecksCellView::setStates(bool dueDate, bool allDay, bool hasTask) {
    dueDate_->setChecked(hasTask && dueDate);
    allDay_->setChecked(hasTask && allDay);
    allDay_->setVisible(dueDate);
    dueDate_->setEnabled(hasTask);
    allDay_->setEnabled(hasTask);
}

void HVTwoChecksCellView::setTitleValue(const QString&, const Value& value, bool hasTask) {
    // The value carries only the due-date state, so the all-day box keeps what it shows; setStates
    // sets both.
    setStates(value.toBool(), allDay_->isChecked(), hasTask);
}

void HVTwoChecksCellView::makeFirstResponder() {
    dueDate_->setFocus(Qt::TabFocusReason);
}

bool HVTwoChecksCellView::focusNextPrevChild(bool next) {
    // Tab on the due-date box goes to the all-day box, from there to the next row.
    if (next && dueDate_->hasFocus() && allDay_->isVisible() && allDay_->isEnabled()) {
        allDay_->setFocus(Qt::TabFocusReason);
        return true;
    }
    // Reached from the all-day box, or from the due-date box when the other is hidden or disabled.
    // Shift+Tab moves nothing, and the true result keeps Qt from looking for another widget to
    // focus.
    if (next) delegate().customCellNextKeyView(*this);
    return true;
}

// ---- Due date ----------------------------------------------------------------------------------

HVDateCellView::HVDateCellView(std::string key, HVCustomCellDelegate& delegate, QWidget* parent)
    : HVCustomCell(std::move(key), delegate, parent), picker_(new ZKCDatePicker(this)) {
    titleLabel()->hide();
    picker_->setDelegate(this);
    picker_->setTextColor(fieldTextColor());
    picker_->setBorderColor(colorNamed("details_fields_border_color", QColor::fromRgbF(0.7, 0.7, 0.7)));
    picker_->setBackColor(colorNamed("main_back_color", Qt::white));
    picker_->setGeometry(kMargin, 2, 220, 24);
}

void HVDateCellView::setTitleValue(const QString&, const Value& value, bool) {
    // The value is a pair, the date and whether to show its time. Anything shorter or of another
    // kind leaves the picker as it was.
    if (!value.isArray() || value.array().size() < 2) return;
    picker_->setShowTime(value.array()[1].toBool());
    const Value& date = value.array()[0];
    // The date may come as a date value or as a plain number.
    picker_->setDate(date.isDate() ? date.dateValue() : date.toDouble());
}

void HVDateCellView::makeFirstResponder() {
    picker_->setFocus(Qt::TabFocusReason);
}

void HVDateCellView::datePickerDidChangeDate(QWidget*, double date) {
    // Each change is stored at once, without startEditing, so endEditing has nothing to do for
    // this row.
    delegate().customCellWithKeyDidChangeValue(cellKey(), Value::date(date));
}

// ---- Tags --------------------------------------------------------------------------------------

HVTagsCellView::HVTagsCellView(std::string key, HVCustomCellDelegate& delegate, QWidget* parent)
    : HVCustomCell(std::move(key), delegate, parent), tagsView_(new HVTagsControl(this)) {
    titleLabel()->setGeometry(kMargin, 2, 200, kLabelHeight);
    // The control reports its own start and end of editing, and the row only follows, so the
    // delegate hears of them as with the text rows.
    tagsView_->onStartEditing = [this] { startEditing(); };
    tagsView_->onEndEditing = [this] { endEditing(); };
    tagsView_->onMoveNextResponder = [this] { this->delegate().customCellNextKeyView(*this); };
}

void HVTagsCellView::setTagsViewDelegate(HVTagsControlDelegate* delegate) {
    tagsView_->setDelegate(delegate);
}

void HVTagsCellView::setTitleValue(const QString& title, const Value& value, bool hasTask) {
    setLabel(titleLabel(), title, hasTask);
    tagsView_->setTagFieldBorderColor(
        hasTask ? colorNamed("details_fields_border_color", QColor::fromRgbF(0.7, 0.7, 0.7))
                : colorNamed("details_disabled_fields_border_color", QColor(0xd1, 0xd1, 0xd1)));
    tagsView_->setEnable(hasTask);
    // The pair holds the task's tags first and the tags offered for adding second. Any other value
    // empties both lists, so no tags of an earlier task stay on show.
    const bool pair = value.isArray() && value.array().size() >= 2;
    tagsView_->setTags(pair ? textsOf(value.array()[0]) : std::vector<std::string>());
    tagsView_->setTagsToAdd(pair ? textsOf(value.array()[1]) : std::vector<std::string>());
}

void HVTagsCellView::makeFirstResponder() {
    tagsView_->makeFirstResponder();
}

int HVTagsCellView::cellHeight() const {
    // The 24 added here is the control's top edge in resizeEvent: a control 30.6 high gives a row
    // of 54 and gets 30 of it.
    return kLabelHeight + 4 + int(std::floor(tagsView_->controlHeight()));
}

void HVTagsCellView::store() {
    // The control adds a typed name itself as its editing ends.
    tagsView_->finishEditing();
}

void HVTagsCellView::resizeEvent(QResizeEvent*) {
    // The control gets at least 30 in height, even while the row is still too low for it.
    tagsView_->setGeometry(7, kLabelHeight + 4, width() - 14, std::max(30, height() - kLabelHeight - 4));
}
