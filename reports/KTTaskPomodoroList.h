#pragma once

#include <QWidget>

class KTTaskPomodoroListDataSource;
class QLabel;
class QTableWidget;
class ZKColorView;

// The content of a clicked bar's popover: one row per task with work in the bar (its count of work
// intervals, or its hours and minutes) and a footer with the bar's total. Rows cannot be selected.
class KTTaskPomodoroList : public QWidget {
    Q_OBJECT

  public:
    static constexpr int kRowHeight = 34;

    explicit KTTaskPomodoroList(KTTaskPomodoroListDataSource* dataSource, QWidget* parent = nullptr);

    bool showIntervals() const { return showIntervals_; }
    // Stores the units and refreshes at once.
    void setShowIntervals(bool showIntervals);
    // The footer and the rows, read again from the data source.
    void refresh();

    QTableWidget* tasksTable() const { return tasksTable_; }
    QLabel* totalPomodorosLabel() const { return totalPomodorosLabel_; }
    QLabel* counLabel() const { return counLabel_; }

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    QString amountText(std::int64_t count, std::int64_t seconds) const;

    KTTaskPomodoroListDataSource* dataSource_;
    bool showIntervals_ = true;
    ZKColorView* colorView_;
    QTableWidget* tasksTable_;
    ZKColorView* separatorView_;
    QLabel* totalPomodorosLabel_;
    QLabel* counLabel_;
};
