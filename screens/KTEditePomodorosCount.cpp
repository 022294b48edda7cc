/*
 * Builds a small pane with a count field and a hidden list of intervals, and keeps both in step
 * with the task. Changes go through KTIntervalCount or the list's KTTaskIntervalsList, and
 * reloadData then shows the task's state again. The edited_ flag guards typed text: handlers that
 * change or unfold the list call endEditing first, because reloadData overwrites the field.
 */
#include "screens/KTEditePomodorosCount.h"

#include "platform/desktop/Appearance.h"
#include "platform/desktop/Localized.h"
#include "platform/desktop/ZKColors.h"
#include "screens/KTPomodorosView.h"
#include "screens/logic/details/KTIntervalCount.h"
#include "tasks/KTTask.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

constexpr int kWidth = 220;
constexpr int kBaseHeight = 70;

} // namespace

KTEditePomodorosCount::KTEditePomodorosCount(std::string taskId, TaskLookup lookup)
    : taskID_(std::move(taskId)), lookup_(std::move(lookup)), view_(new QWidget) {
    view_->setAutoFillBackground(true);
    updateColors();
    // With view_ as the context object, the connection ends when the view is deleted, so the
    // captured this isn't used through it afterwards.
    QObject::connect(&Appearance::instance(), &Appearance::changed, view_, [this] { updateColors(); });

    auto* title = new QLabel(localized("Completed intervals"));
    title->setTextFormat(Qt::PlainText);
    countField_ = new QLineEdit;
    countField_->setAlignment(Qt::AlignCenter);
    // Longer numbers are typed too and brought down to the most a count can be.
    countField_->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), countField_));
    countField_->setFixedWidth(60);
    datailButton_ = new QToolButton;
    datailButton_->setArrowType(Qt::RightArrow);
    datailButton_->setAutoRaise(true);
    plusBtn_ = new QPushButton(QStringLiteral("+"));
    minusBtn_ = new QPushButton(QStringLiteral("−"));
    for (QPushButton* button : {plusBtn_, minusBtn_}) {
        button->setFixedSize(24, 22);
        button->hide();
    }

    auto* top = new QHBoxLayout;
    top->addWidget(title);
    top->addStretch();
    top->addWidget(countField_);
    top->addWidget(datailButton_);
    datailView_ = new KTPomodorosView(KTTaskIntervalsList::Order::OldestFirst);
    datailView_->setFixedHeight(kDetailHeight);
    datailView_->hide();
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(plusBtn_);
    bottom->addWidget(minusBtn_);
    auto* layout = new QVBoxLayout(view_);
    layout->setContentsMargins(8, 6, 8, 6);
    layout->addLayout(top);
    layout->addWidget(datailView_);
    layout->addLayout(bottom);
    layout->addStretch();
    // Wide enough for the whole title in whatever font and language, and for the list's rows.
    const QMargins margins = layout->contentsMargins();
    // The list's one-line width excludes this layout's side margins, so they are added: with 8 on
    // each side, a list needing 250 makes the pane at least 266 wide.
    width_ = std::max({kWidth, view_->minimumSizeHint().width(),
                       datailView_->oneLineWidth() + margins.left() + margins.right()});
    view_->resize(width_, kBaseHeight);

    // textEdited fires for the user's typing but not for setText, so filling the field in
    // reloadData doesn't mark it as edited.
    QObject::connect(countField_, &QLineEdit::textEdited, view_, [this] { edited_ = true; });
    QObject::connect(countField_, &QLineEdit::editingFinished, view_, [this] { endCountEditing(); });
    datailView_->onDidEndEditing = [this](const std::string&) { reloadData(); };
    QObject::connect(datailButton_, &QToolButton::clicked, view_, [this] { datailButtonPressed(); });
    QObject::connect(plusBtn_, &QPushButton::clicked, view_, [this] { plusBtnPressed(); });
    QObject::connect(minusBtn_, &QPushButton::clicked, view_, [this] { minusBtnPressed(); });
    reloadData();
}

void KTEditePomodorosCount::updateColors() {
    // The pane's text with its back: the look's label colour on a near-white pane was unreadable.
    QPalette palette = view_->palette();
    palette.setColor(QPalette::Window, colorNamed("count_editor_back_color", colorWithHEX(0xF7F7F7)));
    palette.setColor(QPalette::WindowText, colorNamed("main_label_color", colorWithHEX(0x1E1E1E)));
    view_->setPalette(palette);
}

KTEditePomodorosCount::~KTEditePomodorosCount() {
    // Open edits are read from the field and the list, which are children of the view, so they
    // must be stored before the view is deleted.
    endEditing();
    delete view_;
}

QWidget* KTEditePomodorosCount::view() {
    return view_;
}

std::shared_ptr<KTTask> KTEditePomodorosCount::task() const {
    return lookup_ ? lookup_(taskID_) : nullptr;
}

void KTEditePomodorosCount::reloadView() {
    // A count still being typed is left alone; the list also waits for a later reload then.
    if (!edited_) reloadData();
}

void KTEditePomodorosCount::reloadData() {
    const auto shown = task();
    // The task is handed over even when it is null, so the list doesn't keep an earlier one; the
    // pane is then disabled and the field emptied.
    datailView_->intervals().setTask(shown);
    view_->setEnabled(shown != nullptr);
    edited_ = false;
    countField_->setText(shown ? QString::number(qulonglong(shown->pomodoroesCount())) : QString());
    // A folded list isn't refilled, so unfolding it has to reload.
    if (datail_) datailView_->reload();
}

void KTEditePomodorosCount::endEditing() {
    endCountEditing();
    datailView_->endEditing();
}

void KTEditePomodorosCount::endCountEditing() {
    if (!edited_) return;
    // Cleared before anything is stored, so a further editingFinished for the same text, such as
    // on losing focus after Return, finds nothing to do.
    edited_ = false;
    const auto shown = task();
    const auto count = KTIntervalCount::fromText(countField_->text().toStdString());
    if (!shown || !count) {
        reloadData(); // an emptied field changes nothing
        return;
    }
    // The callback may run after this object is gone. The weak pointer then fails to lock, and
    // this isn't touched.
    std::weak_ptr<char> alive = alive_;
    KTIntervalCount::apply(shown, *count, [this, alive] {
        if (alive.lock()) reloadData();
    });
}

void KTEditePomodorosCount::datailButtonPressed() {
    // Ends edits before the list is shown or hidden, so folding it doesn't leave an editor open in
    // a hidden table.
    endEditing();
    datail_ = !datail_;
    plusBtn_->setVisible(datail_);
    minusBtn_->setVisible(datail_);
    datailView_->setVisible(datail_);
    datailButton_->setArrowType(datail_ ? Qt::DownArrow : Qt::RightArrow);
    // Folded, the pane is 70 high; unfolded it is 70 + 120 + 30 = 220, where the 30 makes room for
    // the row of buttons.
    view_->resize(width_, kBaseHeight + (datail_ ? kDetailHeight + 30 : 0));
    if (!datail_) return;
    // Runs after datail_ is set, since reloadData fills the list only when that flag is true. Row
    // 0 can be selected only once the rows exist.
    reloadData();
    datailView_->selectRowAtIndex(0);
}

void KTEditePomodorosCount::plusBtnPressed() {
    endEditing();
    // The task is looked up again, because ending the edits may have changed it or it may have
    // gone since the last reload.
    datailView_->intervals().setTask(task());
    datailView_->intervals().addPomodoro();
    reloadData();
    datailView_->selectRowAtIndex(0);
}

void KTEditePomodorosCount::minusBtnPressed() {
    endEditing();
    KTTaskIntervalsList& intervals = datailView_->intervals();
    intervals.setTask(task());
    const std::optional<std::size_t> row = datailView_->selectedRow();
    // The selected row becomes an id before the deletion, as row numbers can shift once an
    // interval is removed. With no selection the id is empty.
    const auto id = row ? std::optional(intervals.pomodoroIDForRow(*row)) : std::nullopt;
    if (!intervals.deletePomodoro(id)) return;
    reloadData();
    // The row to select is worked out from the old position and the new number of rows, so it
    // comes after the reload.
    datailView_->selectRowAtIndex(
        KTTaskIntervalsList::rowToSelectAfterDeleting(*row, intervals.numberOfRows()));
}

KTCountPopoverContentFactory KTEditePomodorosCount::factory(TaskLookup lookup) {
    return [lookup](const std::string& taskId) {
        return std::make_unique<KTEditePomodorosCount>(taskId, lookup);
    };
}
