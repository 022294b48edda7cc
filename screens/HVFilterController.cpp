/*
 * Builds a filter panel with a table of tags, a due-date pop-up with two date pickers and a bottom
 * bar, and leaves the filter state to logic_. Clicks, pop-up choices and picked dates go to
 * logic_; filterControllerReloadTags and filterControllerShowDueDate bring state back into the
 * model and the controls. Colours are looked up again in updateColors, which runs at construction,
 * on appearance changes and on show. The tag part can live in another window, so its inner layout
 * follows its own resize signal and not the panel's resizeEvent.
 */
#include "screens/HVFilterController.h"

#include "controls/HVPopUpButton.h"
#include "controls/HVScroller.h"
#include "controls/YUpGeometry.h"
#include "controls/ZKCDatePicker.h"
#include "controls/ZKColorView.h"
#include "platform/desktop/Appearance.h"
#include "platform/desktop/Localized.h"
#include "platform/desktop/PlainToolTip.h"
#include "platform/desktop/ZKColors.h"
#include "platform/desktop/ZKFonts.h"
#include "screens/HVFilterCell.h"
#include "screens/HVFilterControllerDelegate.h"
#include "screens/HVFilterTable.h"
#include "screens/HVFilterTagsModel.h"
#include "screens/HVTagsBackView.h"
#include "screens/HVTitleButton.h"
#include "util/ZKDate.h"

#include <QLabel>
#include <QPainter>
#include <algorithm>
#include <tuple>

namespace {

QColor white(double level) {
    return QColor::fromRgbF(level, level, level);
}
// The named colours are functions, not constants, so a call after an appearance change asks for
// the colour anew.
QColor mainBackColor() {
    return colorNamed("main_back_color", Qt::white);
}
QColor fieldsTextColor() {
    return colorNamed("details_fields_text_color", white(0.43));
}
QColor fieldsBorderColor() {
    return colorNamed("details_fields_border_color", white(0.7));
}
QFont helveticaNeue14() {
    return namedFont(QStringLiteral("Helvetica Neue"), 14);
}

// The panel's own layout (points, y down).
constexpr int kMargin = 16;
constexpr int kBottomBarHeight = 40;
constexpr int kLabelWidth = 84;
// The pickers are 30 points high, so this step leaves 2 points between the two date rows.
constexpr int kRowStep = 32;

} // namespace

// logic_ gets a reference to the panel before a single widget exists. buildViews must therefore
// make the controls before it first asks logic_ for the due-date state, and the appearance signal
// is connected after that, because updateColors uses the controls without null checks.
HVFilterController::HVFilterController(QWidget* parent)
    : QWidget(parent), logic_(*this), tagsFont_(helveticaNeue14()), tagsButtonsFont_(systemFont(12)) {
    buildViews();
    connect(&Appearance::instance(), &Appearance::changed, this, &HVFilterController::updateColors);
}

// The pickers are child widgets, which QWidget's destructor deletes after this class's part of the
// object is gone. Clearing their delegate first keeps them from calling back into a half-destroyed
// panel.
HVFilterController::~HVFilterController() {
    fromDatePicker_->setDelegate(nullptr);
    toDatePicker_->setDelegate(nullptr);
    // The tag part may live in another window's container; it reads this panel, so it goes with it.
    delete tagsBackView_.data();
}

void HVFilterController::buildViews() {
    tagsBackView_ = new HVTagsBackView(this);
    tagsBackView_->setCornerRadius(4);
    tagsBackView_->setBorderWidth(1);
    tableView_ = new HVFilterTable(tagsBackView_);
    tagsModel_ = new HVFilterTagsModel(logic_, this);
    cell_ = new HVFilterCell(this);
    tableView_->setModel(tagsModel_);
    tableView_->setItemDelegate(cell_);
    connect(tableView_, &QAbstractItemView::clicked, this, &HVFilterController::rowClicked);
    selectAllBtn_ = new HVTitleButton(tagsBackView_);
    deselectAllBtn_ = new HVTitleButton(tagsBackView_);
    connect(selectAllBtn_, &QAbstractButton::clicked, this, [this] { logic_.selectAll(); });
    connect(deselectAllBtn_, &QAbstractButton::clicked, this, [this] { logic_.deselectAll(); });
    // This signal also arrives while the tag part sits in another container, whose size the
    // panel's resizeEvent knows nothing about.
    connect(tagsBackView_, &HVTagsBackView::resized, this, &HVFilterController::adjustTagsControl);

    filterLabel_ = makeLabel("Filter by tags");
    dueDateFilterModeLabel_ = makeLabel("Filter by due date");
    fromDateLabel_ = makeLabel("From date");
    toDateLabel_ = makeLabel("To date");

    dueDateFilterPopupButton_ = new HVPopUpButton(this);
    // The loop runs over the addresses of the two members, so it can create both pickers and store
    // them as well as set them up alike.
    for (ZKCDatePicker** picker : {&fromDatePicker_, &toDatePicker_}) {
        *picker = new ZKCDatePicker(this);
        (*picker)->setDelegate(this);
        (*picker)->setShowTime(false);
        (*picker)->setDate(ZKDate::date());
        (*picker)->setForceAquaAppearance(false);
    }

    separatorView_ = new ZKColorView(this);
    bottomView_ = new ZKColorView(this);
    resetButton_ = new HVTitleButton(bottomView_);
    backButton_ = new HVTitleButton(bottomView_);
    resetButton_->setToolTip(plainToolTip(localized("Disable filters")));
    backButton_->setToolTip(plainToolTip(localized("Task list")));
    connect(resetButton_, &QAbstractButton::clicked, this, [this] { logic_.reset(); });
    // Without a delegate the Back button does nothing.
    connect(backButton_, &QAbstractButton::clicked, this, [this] {
        if (delegate_) delegate_->filterControllerBackButtonDidPress(*this);
    });

    // The order matters: updateColors sets font and colour on the pop-up's entries, and showing
    // the due-date state selects one by its tag, so the entries must be there first. The size
    // comes last, since resizeEvent places widgets made above.
    buildDueDatePopUp();
    updateColors();
    logic_.updateDueDateFilters();
    resize(300, 460);
}

QLabel* HVFilterController::makeLabel(const char* title) {
    auto* label = new QLabel(localized(title), this);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // A label does not fill its background by default; without this the Window colour set in
    // styleLabel would not show.
    label->setAutoFillBackground(true);
    return label;
}

void HVFilterController::styleLabel(QLabel* label) {
    label->setFont(helveticaNeue14());
    setPaletteColor(label, QPalette::WindowText, colorNamed("details_fields_label_color", white(0.5)));
    setPaletteColor(label, QPalette::Window, mainBackColor());
}

// The tag is stored as the entry's user data, where changedDueDateFilteringMode reads it back.
// Separators get no data, and updateColors recognises them by that.
void HVFilterController::buildDueDatePopUp() {
    HVPopUpButton* popUp = dueDateFilterPopupButton_;
    for (const HVDueDateMenuItem& item : HVFilterControllerLogic::dueDateMenu()) {
        if (item.isSeparator())
            popUp->insertSeparator(popUp->count());
        else
            popUp->addItem(localized(item.title), qlonglong(item.tag));
    }
    popUp->setTarget(this);
    // The method is named in a string, so the compiler will not notice if it is renamed and this
    // line is not.
    popUp->setAction("changedDueDateFilteringMode");
}

// The tags model is built on logic_, so it is reloaded after the source changes, not before.
void HVFilterController::setDataSource(HVFilterControllerDataSource* dataSource) {
    logic_.setDataSource(dataSource);
    tagsModel_->reload();
}

// Hides QWidget::update(): a plain update() inside this class reruns the filter logic. To ask for
// a repaint, write QWidget::update().
void HVFilterController::update() {
    logic_.update();
}

void HVFilterController::filterControllerReloadTags() {
    tagsModel_->reload();
}

// The pickers get their dates even while hidden, so a picker shown later already holds the current
// one. The first label's text comes with the controls, while the second one's is fixed.
void HVFilterController::filterControllerShowDueDate(const HVDueDateControls& controls) {
    dueDateFilterPopupButton_->selectItemWithTag(int(controls.popUpTag));
    fromDateLabel_->setText(localized(controls.fromLabel.c_str()));
    toDateLabel_->setText(localized("To date"));
    fromDateLabel_->setVisible(controls.fromShown);
    fromDatePicker_->setVisible(controls.fromShown);
    toDateLabel_->setVisible(controls.toShown);
    toDatePicker_->setVisible(controls.toShown);
    fromDatePicker_->setDate(controls.fromDate);
    toDatePicker_->setDate(controls.toDate);
}

void HVFilterController::changedDueDateFilteringMode(HVPopUpButton* sender) {
    if (sender) logic_.changedDueDateFilteringMode(sender->currentData().toLongLong());
}

// The date is passed on with the picker it came from. A sender that is neither of the two is
// reported as Other, and a null sender is dropped here.
void HVFilterController::datePickerDidChangeDate(QWidget* reporter, double date) {
    if (!reporter) return;
    using Picker = HVFilterControllerLogic::Picker;
    const Picker picker = reporter == fromDatePicker_ ? Picker::From
                          : reporter == toDatePicker_ ? Picker::To
                                                      : Picker::Other;
    logic_.datePickerDidChangeDate(picker, date);
}

// The logic knows a tag by its name, not by its row, so a row without a title is ignored. The
// state is toggled before the ticks are reloaded, so that they are read from the new state.
void HVFilterController::rowClicked(const QModelIndex& index) {
    const QString title = tagsModel_->titleAt(index.row());
    if (title.isEmpty()) return;
    logic_.updateFilterTagState(title.toStdString());
    tagsModel_->reloadChecks();
}

HVTagsBackView* HVFilterController::tagsBackView() const {
    return tagsBackView_.data();
}

// The button frames count y from the bottom and are flipped with the tag part's height. The table
// keeps 1 point free at the top and sides for the border and stops above the buttons: at 268 by
// 200 with buttons 24 high it is 266 by 175, ending where the last 24 points begin.
void HVFilterController::adjustTagsControl() {
    const QSize size = tagsBackView_->size();
    const auto [selectAll, deselectAll] = HVFilterControllerLogic::tagsButtonsFrames(size.width());
    const auto place = [&](QWidget* button, const HVUpFrame& up) {
        const QRectF frame(up.x, up.y, up.width, up.height);
        button->setGeometry(YUpGeometry::toQt(frame, size.height()).toRect());
    };
    place(selectAllBtn_, selectAll);
    place(deselectAllBtn_, deselectAll);
    tableView_->setGeometry(1, 1, size.width() - 2, size.height() - 1 - int(selectAll.height));
}

// The font is kept as well as handed to the cell, because updateColors gives tagsFont_ to the cell
// again each time it runs.
void HVFilterController::setTagsFont(const QFont& font) {
    tagsFont_ = font;
    cell_->setTagsFont(font);
    update();
}

// A colour that was set wins over the named one, also after an appearance change; until then the
// named colour is looked up at each call.
QColor HVFilterController::tagsTextColor() const {
    return tagsTextColor_.value_or(colorNamed("filters_tags_text_color", white(0.46)));
}

void HVFilterController::setTagsTextColor(const QColor& color) {
    tagsTextColor_ = color;
    cell_->setTagsTextColor(color);
    update();
}

void HVFilterController::setTagsButtonsFont(const QFont& font) {
    tagsButtonsFont_ = font;
    updateTagsButtons();
}

QColor HVFilterController::tagsButtonsTextColor() const {
    return tagsButtonsTextColor_.value_or(
        colorNamed("filters_tags_buttons_text_color", colorWithHEX(0x5F6165)));
}

void HVFilterController::setTagsButtonsTextColor(const QColor& color) {
    tagsButtonsTextColor_ = color;
    updateTagsButtons();
}

// A title is set together with its font and colour, so a change to either one sets both titles
// again.
void HVFilterController::updateTagsButtons() {
    const QColor color = tagsButtonsTextColor();
    selectAllBtn_->setTitle(localized("Select All"), tagsButtonsFont_, color, Qt::AlignCenter);
    deselectAllBtn_->setTitle(localized("Deselect All"), tagsButtonsFont_, color, Qt::AlignCenter);
}

// Safe to repeat, as it only sets looks and leaves the filter state alone, but it needs all the
// widgets from buildViews.
void HVFilterController::updateColors() {
    const QColor back = mainBackColor();
    const QColor tagsBorder = colorNamed("filters_tags_border_color", colorWithHEX(0xBFBFBF));
    tagsBackView_->setBorderColor(tagsBorder);
    selectAllBtn_->setBorderColor(tagsBorder);
    deselectAllBtn_->setBorderColor(tagsBorder);
    updateTagsButtons();

    cell_->setTagsFont(tagsFont_);
    cell_->setTagsTextColor(tagsTextColor());
    cell_->setBackColor(back);
    // The cell fills its own rows; the viewport's palette colours the space below the last one.
    setPaletteColor(tableView_->viewport(), QPalette::Base, back);
    setPaletteColor(tableView_->viewport(), QPalette::Window, back);
    // The bar is coloured only if it is an HVScroller; a plain scroll bar, or none, is left as it
    // is.
    if (auto* scroller = qobject_cast<HVScroller*>(tableView_->verticalScrollBar())) {
        scroller->setBackgroundColor(colorNamed("hvscroller_back_color", Qt::white));
        scroller->setKnobColor(colorNamed("hvscroller_knob_color", colorWithHEX(0xC2C2C2)));
    }
    tableView_->viewport()->update();

    bottomView_->setBackgroundColor(back);
    separatorView_->setBackgroundColor(colorNamed("toolbar_spearator_color", QColor(211, 211, 211)));
    const QColor buttonText = colorNamed("back_btn_text_color", QColor(253, 143, 134));
    backButton_->setTitle(localized("Back"), helveticaNeue14(), buttonText, Qt::AlignCenter);
    resetButton_->setTitle(localized("Reset"), helveticaNeue14(), buttonText, Qt::AlignLeft);

    for (QLabel* label : {filterLabel_, dueDateFilterModeLabel_, fromDateLabel_, toDateLabel_})
        styleLabel(label);

    for (ZKCDatePicker* picker : {fromDatePicker_, toDatePicker_}) {
        picker->setTextColor(fieldsTextColor());
        picker->setBackColor(back);
        picker->setBorderColor(fieldsBorderColor());
    }

    HVPopUpButton* popUp = dueDateFilterPopupButton_;
    // Entries in the open list take font and colour from their own item roles, so setting these on
    // the button alone would not reach them.
    for (int i = 0; i < popUp->count(); ++i) {
        if (popUp->itemData(i).isNull()) continue; // a separator
        popUp->setItemData(i, helveticaNeue14(), Qt::FontRole);
        popUp->setItemData(i, fieldsTextColor(), Qt::ForegroundRole);
    }
    popUp->setFont(helveticaNeue14());
    popUp->setTitleTextColor(fieldsTextColor());
    popUp->setBorderColor(fieldsBorderColor());
    // Qualified on purpose: the class's own update() would run the filter logic from a mere colour
    // change.
    QWidget::update();
}

void HVFilterController::showEvent(QShowEvent* event) {
    updateColors();
    QWidget::showEvent(event);
}

void HVFilterController::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), mainBackColor());
}

void HVFilterController::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const int w = width();
    const int h = height();
    const int inner = w - 2 * kMargin;

    bottomView_->setGeometry(0, h - kBottomBarHeight, w, kBottomBarHeight);
    separatorView_->setGeometry(0, h - kBottomBarHeight - 1, w, 1);
    // Both buttons are children of bottomView_, so their y of 0 is the top of the bar, not of the
    // panel.
    resetButton_->setGeometry(kMargin, 0, 100, kBottomBarHeight);
    backButton_->setGeometry(w - kMargin - 80, 0, 80, kBottomBarHeight);

    // The due-date part stands above the bottom bar, the tag part fills what is left above it.
    const int toRow = h - kBottomBarHeight - 1 - 12 - 30;
    // Rows are placed upwards from the bottom bar. At 300 by 460 the "to" row starts at 377, this
    // one at 345, the pop-up at 307 and its label at 283, which leaves the tag part 283 - 12 - 36
    // = 235 points. Below a panel height of 285 the tag part stays at its minimum of 60.
    const int fromRow = toRow - kRowStep;
    const int popUpTop = fromRow - 38;
    const int dueLabelTop = popUpTop - 24;
    for (auto [label, picker, top] : {std::tuple{fromDateLabel_, fromDatePicker_, fromRow},
                                      std::tuple{toDateLabel_, toDatePicker_, toRow}}) {
        // At 26 points high and 2 points lower, the label is centred on its 30-point picker, which
        // starts right after it at x = 100.
        label->setGeometry(kMargin, top + 2, kLabelWidth, 26);
        picker->setGeometry(kMargin + kLabelWidth, top, 110, 30);
    }
    // The pop-up's border starts 5 points inside it.
    dueDateFilterPopupButton_->setGeometry(kMargin - 5, popUpTop, inner + 5, 30);
    dueDateFilterModeLabel_->setGeometry(kMargin, dueLabelTop, inner, 20);

    filterLabel_->setGeometry(kMargin, 12, inner, 20);
    // The tag part may have been moved into another window; it is laid out only while it is ours.
    if (tagsBackView_->parentWidget() == this)
        tagsBackView_->setGeometry(kMargin, 36, inner, std::max(60, dueLabelTop - 12 - 36));
}
