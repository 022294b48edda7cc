#pragma once

#include "screens/KTCountPopoverContent.h"

#include <QPointer>
#include <functional>
#include <memory>
#include <string>

class KTPomodorosView;
class KTTask;
class QLineEdit;
class QPushButton;
class QToolButton;
class QWidget;

// The interval-count editor of a task row: the count of completed work intervals, editable, and on
// demand the list of those intervals (oldest first) with add and delete. It reaches the task by id
// each time, so a task gone meanwhile is found missing rather than touched. A typed count is stored
// when editing ends: Return, leaving the field, or closing the editor.
class KTEditePomodorosCount : public KTCountPopoverContent {
  public:
    // The task with that id, null once it is gone.
    using TaskLookup = std::function<std::shared_ptr<KTTask>(const std::string& taskId)>;

    static constexpr int kDetailHeight = 120;

    KTEditePomodorosCount(std::string taskId, TaskLookup lookup);
    ~KTEditePomodorosCount() override;

    QWidget* view() override;
    void reloadView() override;
    // Stores a count typed and not yet stored, and an open start or duration edit.
    void endEditing();

    static KTCountPopoverContentFactory factory(TaskLookup lookup);

    // The parts, for tests.
    QLineEdit* countField() const { return countField_; }
    QToolButton* datailButton() const { return datailButton_; }
    QPushButton* plusBtn() const { return plusBtn_; }
    QPushButton* minusBtn() const { return minusBtn_; }
    KTPomodorosView* datailView() const { return datailView_; }
    bool isDatailShown() const { return datail_; }

  private:
    std::shared_ptr<KTTask> task() const;
    void reloadData();
    void updateColors();
    void datailButtonPressed();
    void plusBtnPressed();
    void minusBtnPressed();
    void endCountEditing();

    std::string taskID_;
    TaskLookup lookup_;
    bool datail_ = false;
    int width_ = 0;
    bool edited_ = false; // the field holds a count typed and not yet stored
    QPointer<QWidget> view_;
    QLineEdit* countField_ = nullptr;
    QToolButton* datailButton_ = nullptr;
    QPushButton* plusBtn_ = nullptr;
    QPushButton* minusBtn_ = nullptr;
    KTPomodorosView* datailView_ = nullptr;
    std::shared_ptr<char> alive_ = std::make_shared<char>(); // answers to questions hold it weakly
};
