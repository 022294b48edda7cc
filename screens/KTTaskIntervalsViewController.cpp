/*
 * Connects the interval table with its add and delete buttons. The table's interval list holds the
 * task and its intervals; this widget changes that list, reloads the table and reports additions
 * and deletions through onDidUpdateDetails. Rows can move on a reload, so the selection is carried
 * across by interval id and turned back into a row afterwards. An open edit is ended before an
 * interval is added or deleted or another task is set.
 */
#include "screens/KTTaskIntervalsViewController.h"

#include "screens/KTPomodorosView.h"
#include "timer/KTPomodoro.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

KTTaskIntervalsViewController::KTTaskIntervalsViewController(QWidget* parent)
    : QWidget(parent), table_(new KTPomodorosView(KTTaskIntervalsList::Order::NewestFirst)), plusBtn_(new QPushButton(QStringLiteral("+"))),
      minusBtn_(new QPushButton(QStringLiteral("−"))) {
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* button : {plusBtn_, minusBtn_}) {
        button->setFixedSize(24, 22);
        buttons->addWidget(button);
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 4, 3);
    layout->setSpacing(3);
    layout->addWidget(table_);
    layout->addLayout(buttons);
    connect(plusBtn_, &QPushButton::clicked, this, [this] { plusBtnPressed(); });
    connect(minusBtn_, &QPushButton::clicked, this, [this] { minusBtnPressed(); });
    // An edited start time can change the interval's place in the order, so the selection follows
    // its id.
    table_->onDidEndEditing = [this](const std::string& id) { reloadSelecting(id); };
}

void KTTaskIntervalsViewController::endEditing() {
    table_->endEditing();
}

void KTTaskIntervalsViewController::setTask(const std::shared_ptr<KTTask>& task) {
    // Ended while the list still holds the old task, so that the edit is stored there. Setting the
    // same task again does not end the edit at this point.
    if (task != table_->intervals().task()) endEditing();
    table_->intervals().setTask(task);
    plusBtn_->setEnabled(task != nullptr);
    minusBtn_->setEnabled(task != nullptr);
    refresh();
}

void KTTaskIntervalsViewController::reloadSelecting(const std::string& id) {
    table_->reload();
    // An empty id passes no row at all to the table.
    table_->selectRowAtIndex(id.empty() ? std::nullopt : table_->intervals().rowOfPomodoroWithID(id));
}

void KTTaskIntervalsViewController::refresh() {
    const auto row = table_->selectedRow();
    // The id has to be read before the reload, while the row number still fits the list.
    reloadSelecting(row ? table_->intervals().pomodoroIDForRow(*row) : std::string());
}

void KTTaskIntervalsViewController::plusBtnPressed() {
    if (!table_->intervals().task()) return;
    endEditing();
    const std::string added = table_->intervals().addPomodoro();
    reloadSelecting(added);
    if (onDidUpdateDetails) onDidUpdateDetails();
    // The new interval's start is offered for editing at once.
    if (const auto row = table_->intervals().rowOfPomodoroWithID(added))
        table_->startEditing(*row, KTPomodorosView::StartColumn);
}

void KTTaskIntervalsViewController::minusBtnPressed() {
    endEditing();
    // Read after the edit has ended, since ending it can reload the table and move the selected
    // interval to another row.
    const auto row = table_->selectedRow();
    KTTaskIntervalsList& intervals = table_->intervals();
    // The interval the user saw selected, whatever moves in the list while the question is open.
    const std::optional<std::string> id = row ? std::optional(intervals.pomodoroIDForRow(*row)) : std::nullopt;
    // The answer can arrive after this widget is gone. alive_ dies with the widget, so lock() then
    // yields null and the callback returns before it touches any member.
    std::weak_ptr<char> alive = alive_;
    intervals.deletePomodoroWithQuestion(id, [this, alive, row] {
        if (!alive.lock()) return;
        table_->reload();
        table_->selectRowAtIndex(
            KTTaskIntervalsList::rowToSelectAfterDeleting(*row, table_->intervals().numberOfRows()));
        if (onDidUpdateDetails) onDidUpdateDetails();
    });
}
