#pragma once

#include <QWidget>
#include <functional>
#include <memory>

class KTPomodorosView;
class KTTask;
class QPushButton;

// The details window's intervals tab: the task's completed work intervals, newest first, with add
// and a delete that asks, and start times and durations edited in place. Deleting acts on the
// interval selected when the user asked.
class KTTaskIntervalsViewController : public QWidget {
    Q_OBJECT

  public:
    explicit KTTaskIntervalsViewController(QWidget* parent = nullptr);

    void setTask(const std::shared_ptr<KTTask>& task);
    // Reloads, keeping the selected interval selected (its row may change).
    void refresh();
    // The window's Delete command while this tab is shown.
    void deleteButtonPressed() { minusBtnPressed(); }
    // Stores an open start or duration edit.
    void endEditing();

    // An interval was added or deleted.
    std::function<void()> onDidUpdateDetails;

    KTPomodorosView* table() const { return table_; }
    QPushButton* plusBtn() const { return plusBtn_; }
    QPushButton* minusBtn() const { return minusBtn_; }

  private:
    void plusBtnPressed();
    void minusBtnPressed();
    void reloadSelecting(const std::string& id);

    KTPomodorosView* table_;
    QPushButton* plusBtn_;
    QPushButton* minusBtn_;
    std::shared_ptr<char> alive_ = std::make_shared<char>(); // answers to the question hold it weakly
};
