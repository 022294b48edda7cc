#include "screens/KTEditePomodorosCount.h"

#include "platform/desktop/Localized.h"
#include "screens/logic/details/KTIntervalCount.h"
#include "tasks/KTTask.h"
#include "timer/KTPomodoro.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace {

constexpr int kWidth = 220;
constexpr int kBaseHeight = 70;
constexpr int kRowHeight = 30;

QTableWidgetItem* plainItem(const QString& text) {
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

} // namespace

KTEditePomodorosCount::KTEditePomodorosCount(std::string taskId, TaskLookup lookup)
    : taskID_(std::move(taskId)), lookup_(std::move(lookup)), view_(new QWidget) {
    view_->setAutoFillBackground(true);
    QPalette palette = view_->palette();
    palette.setColor(QPalette::Window, QColor(0xf7, 0xf7, 0xf7));
    view_->setPalette(palette);

    auto* title = new QLabel(localized("Completed intervals"));
    title->setTextFormat(Qt::PlainText);
    countField_ = new QLineEdit;
    countField_->setAlignment(Qt::AlignCenter);
    countField_->setMaxLength(4);
    countField_->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,4}")), countField_));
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
    datailView_ = new QTableWidget(0, 2);
    datailView_->setHorizontalHeaderLabels({localized("Start"), localized("Duration")});
    datailView_->horizontalHeader()->setStretchLastSection(true);
    datailView_->verticalHeader()->hide();
    datailView_->verticalHeader()->setDefaultSectionSize(kRowHeight);
    datailView_->setSelectionBehavior(QAbstractItemView::SelectRows);
    datailView_->setSelectionMode(QAbstractItemView::SingleSelection);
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
    view_->resize(kWidth, kBaseHeight);

    QObject::connect(countField_, &QLineEdit::textEdited, view_, [this] { edited_ = true; });
    QObject::connect(countField_, &QLineEdit::editingFinished, view_, [this] { endEditing(); });
    QObject::connect(datailButton_, &QToolButton::clicked, view_, [this] { datailButtonPressed(); });
    QObject::connect(plusBtn_, &QPushButton::clicked, view_, [this] { plusBtnPressed(); });
    QObject::connect(minusBtn_, &QPushButton::clicked, view_, [this] { minusBtnPressed(); });
    reloadData();
}

KTEditePomodorosCount::~KTEditePomodorosCount() {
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
    if (!edited_) reloadData();
}

void KTEditePomodorosCount::reloadData() {
    const auto shown = task();
    intervals_.setTask(shown);
    view_->setEnabled(shown != nullptr);
    edited_ = false;
    countField_->setText(shown ? QString::number(qulonglong(shown->pomodoroesCount())) : QString());
    if (!datail_) return;
    const std::size_t rows = intervals_.numberOfRows();
    datailView_->setRowCount(int(rows));
    const QLocale locale;
    for (std::size_t row = 0; row < rows; ++row) {
        const auto pomodoro = intervals_.pomodoroForRow(row);
        const QDateTime start =
            QDateTime::fromMSecsSinceEpoch(qint64(std::llround(pomodoro->startTimeStamp() * 1000)));
        datailView_->setItem(int(row), 0, plainItem(locale.toString(start, QLocale::ShortFormat)));
        datailView_->setItem(int(row), 1,
                             plainItem(QStringLiteral("%1 %2")
                                           .arg(std::llround(pomodoro->commonTimeInterval() / 60))
                                           .arg(localized("min"))));
    }
}

void KTEditePomodorosCount::endEditing() {
    if (!edited_) return;
    edited_ = false;
    const auto shown = task();
    const auto count = KTIntervalCount::fromText(countField_->text().toStdString());
    if (!shown || !count) {
        reloadData(); // an emptied field changes nothing
        return;
    }
    std::weak_ptr<char> alive = alive_;
    KTIntervalCount::apply(shown, *count, [this, alive] {
        if (alive.lock()) reloadData();
    });
}

void KTEditePomodorosCount::selectRow(std::optional<std::size_t> row) {
    datailView_->clearSelection();
    if (row && *row < intervals_.numberOfRows()) datailView_->selectRow(int(*row));
}

void KTEditePomodorosCount::datailButtonPressed() {
    endEditing();
    datail_ = !datail_;
    plusBtn_->setVisible(datail_);
    minusBtn_->setVisible(datail_);
    datailView_->setVisible(datail_);
    datailButton_->setArrowType(datail_ ? Qt::DownArrow : Qt::RightArrow);
    view_->resize(kWidth, kBaseHeight + (datail_ ? kDetailHeight + 30 : 0));
    if (!datail_) return;
    reloadData();
    selectRow(0);
}

void KTEditePomodorosCount::plusBtnPressed() {
    endEditing();
    intervals_.setTask(task());
    intervals_.addPomodoro();
    reloadData();
    selectRow(0);
}

void KTEditePomodorosCount::minusBtnPressed() {
    endEditing();
    intervals_.setTask(task());
    const auto selected = datailView_->selectionModel()->selectedRows();
    const std::optional<std::size_t> row =
        selected.isEmpty() ? std::nullopt : std::optional<std::size_t>(selected.first().row());
    const std::optional<std::string> id =
        row ? std::optional(intervals_.pomodoroIDForRow(*row)) : std::nullopt;
    std::weak_ptr<char> alive = alive_;
    intervals_.deletePomodoroWithQuestion(id, [this, alive, row] {
        if (!alive.lock()) return;
        reloadData();
        selectRow(KTTaskIntervalsList::rowToSelectAfterDeleting(*row, intervals_.numberOfRows()));
    });
}

KTCountPopoverContentFactory KTEditePomodorosCount::factory(TaskLookup lookup) {
    return [lookup](const std::string& taskId) {
        return std::make_unique<KTEditePomodorosCount>(taskId, lookup);
    };
}
