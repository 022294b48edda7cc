#include "screens/KTTaskIntervalsViewController.h"

#include "screens/KTPomodorosTable.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

KTTaskIntervalsViewController::KTTaskIntervalsViewController(QWidget* parent)
    : QWidget(parent), table_(KTPomodorosTable::make()), plusBtn_(new QPushButton(QStringLiteral("+"))),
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
}

void KTTaskIntervalsViewController::setTask(const std::shared_ptr<KTTask>& task) {
    intervals_.setTask(task);
    plusBtn_->setEnabled(task != nullptr);
    minusBtn_->setEnabled(task != nullptr);
    refresh();
}

void KTTaskIntervalsViewController::reloadSelecting(const std::string& id) {
    KTPomodorosTable::fill(*table_, intervals_);
    KTPomodorosTable::selectRow(*table_, id.empty() ? std::nullopt : intervals_.rowOfPomodoroWithID(id));
}

void KTTaskIntervalsViewController::refresh() {
    const auto row = KTPomodorosTable::selectedRow(*table_);
    reloadSelecting(row ? intervals_.pomodoroIDForRow(*row) : std::string());
}

void KTTaskIntervalsViewController::plusBtnPressed() {
    if (!intervals_.task()) return;
    reloadSelecting(intervals_.addPomodoro());
    if (onDidUpdateDetails) onDidUpdateDetails();
}

void KTTaskIntervalsViewController::minusBtnPressed() {
    const auto row = KTPomodorosTable::selectedRow(*table_);
    // The interval the user saw selected, whatever moves in the list while the question is open.
    const std::optional<std::string> id = row ? std::optional(intervals_.pomodoroIDForRow(*row)) : std::nullopt;
    std::weak_ptr<char> alive = alive_;
    intervals_.deletePomodoroWithQuestion(id, [this, alive, row] {
        if (!alive.lock()) return;
        KTPomodorosTable::fill(*table_, intervals_);
        KTPomodorosTable::selectRow(*table_,
                                    KTTaskIntervalsList::rowToSelectAfterDeleting(*row, intervals_.numberOfRows()));
        if (onDidUpdateDetails) onDidUpdateDetails();
    });
}
