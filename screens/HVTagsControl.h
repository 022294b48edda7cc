#pragma once

#include "screens/logic/details/HVTagsControlLogic.h"

#include <QListWidget>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class HVTagsControlDelegate;
class HVTextField;
class QKeyEvent;

// The tags of one task as "#name" tokens under an entry field. Typing opens a list of tags to
// add, a raised child of the window's top widget; Return, a click on a row or the end of editing
// hands a name to the delegate. Pointing at a token shows its delete button. The control changes
// no task itself: its owner gives it both name lists again.
class HVTagsControl : public QWidget, private HVTagsControlLogic::View {
    Q_OBJECT

  public:
    explicit HVTagsControl(QWidget* parent = nullptr);
    ~HVTagsControl() override;

    // Not owned; cleared by its owner.
    void setDelegate(HVTagsControlDelegate* delegate) {
        delegate_ = delegate;
        logic_.setDelegate(delegate);
    }
    void setTagFieldBorderColor(const QColor& color);
    void setTags(std::vector<std::string> tags);
    const std::vector<std::string>& tags() const { return tags_; }
    void setTagsToAdd(std::vector<std::string> names) { logic_.setTagsToAdd(std::move(names)); }
    void setEnable(bool enable);
    // The height the tokens need under the entry.
    double controlHeight() const { return controlHeight_; }
    void makeFirstResponder();
    // Ends editing: a typed or highlighted name is added.
    void finishEditing();

    std::function<void()> onStartEditing;
    std::function<void()> onEndEditing;
    std::function<void()> onMoveNextResponder;

    // The parts, for tests.
    HVTextField* textField() const { return textField_; }
    QListWidget* tagsList() const { return list_; }
    HVTagsControlLogic& logic() { return logic_; }
    QWidget* tokenView(std::size_t index) const;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    class ClickWatcher;

    // HVTagsControlLogic::View
    void showTagsList() override;
    void hideTagsList() override;
    void reloadTagsList() override;
    std::string entryText() const override;
    void clearEntry() override;
    void endEditing() override;
    bool isEditing() const override { return editing_; }
    void moveNextResponder() override;

    void layoutTokens();
    void placeList();
    bool entryKey(QKeyEvent* key);
    // A click while the list is open; answers whether it is swallowed.
    bool applicationClick(QWidget* target, QPoint global);

    HVTagsControlDelegate* delegate_ = nullptr;
    HVTagsControlLogic logic_{*this};
    QColor borderColor_;
    std::vector<std::string> tags_;
    std::vector<QWidget*> tokens_;
    HVTextField* textField_;
    QPointer<QListWidget> list_;
    double controlHeight_ = 30;
    bool editing_ = false;
    std::unique_ptr<ClickWatcher> clickWatcher_;
};
