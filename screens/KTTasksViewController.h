#pragma once

#include "controls/ZKSegmentedControllerDataSource.h"
#include "controls/ZKSegmentedControllerDelegate.h"
#include "screens/KTCountPopoverContent.h"
#include "screens/KTFontTextMeasurer.h"
#include "screens/KTTaskCell.h"
#include "screens/KTTasksTableView.h"
#include "screens/logic/KTTasksViewControllerLogic.h"

#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>
#include <string>

class KTTaskListDelegate;
class KTTasksTableModel;
class QLineEdit;
class QMenu;
class QToolButton;
class Tetherpane;
class ZKColorView;
class ZKSegmentedController;
class ZKSyncControl;

// The task list screen: To Do / Done segments, the search field, the task table (one item model,
// painted rows, the title editor only on the edited row), and a bottom bar with the add button,
// the details button and the sync control. Every rule lives in KTTasksViewControllerLogic; this
// widget shows its rows and hands it each gesture, naming tasks by the id the user saw.
//
// A click on a row's check box, play button or count acts on the control under the pointer at the
// press; the context menu captures the task under the pointer when it opens; the interval-count popover
// hangs below the row's count image and closes on a click outside it, collapsing the row. Its
// content comes from a factory (a stand-in until the editor exists).
//
// Data source, delegate and settings window opener are not owned; their owners clear the first
// two before they let go.
class KTTasksViewController : public QWidget,
                              public KTTasksView,
                              public KTTasksTableViewDelegate,
                              public ZKSegmentedControllerDelegate,
                              public ZKSegmentedControllerDataSource {
    Q_OBJECT

  public:
    explicit KTTasksViewController(KTSettingsWindowOpener& settingsOpener, QWidget* parent = nullptr);
    ~KTTasksViewController() override;

    KTTasksViewControllerLogic& logic() { return logic_; }
    void setDataSource(KTTasksViewDataSource* dataSource) { logic_.setDataSource(dataSource); }
    void setDelegate(KTTasksViewControllerDelegate* delegate) { logic_.setDelegate(delegate); }
    void setCountPopoverContentFactory(KTCountPopoverContentFactory factory);

    // ---- What the shell calls -------------------------------------------------------------------
    void update() { logic_.update(); }
    void zkViewControllerWillAppear();
    void zkViewControllerDidAppear() { logic_.viewDidAppear(); }
    void zkViewControllerWillDesappear();
    void setFocusToTable();
    void setFocusToSearchField();

    // ---- Parts, for tests -----------------------------------------------------------------------
    KTTasksTableView* tableView() const { return table_; }
    KTTasksTableModel* tableModel() const { return model_; }
    KTTaskListDelegate* rowDelegate() const { return rowDelegate_; }
    QLineEdit* searchField() const { return searchField_; }
    ZKSegmentedController* segController() const { return segController_; }
    ZKSyncControl* syncControl() const { return syncControl_; }
    QToolButton* addTaskButton() const { return addTaskBtn_; }
    QToolButton* backButton() const { return backButton_; }
    QToolButton* filtersButton() const { return filtersButton_; }
    QToolButton* taskCardButton() const { return taskCardButton_; }
    // The context menu while it is open (or last opened), and the count popover while it shows.
    QMenu* contextMenu() const;
    Tetherpane* countPopover() const { return countPopover_.get(); }
    // The task the open count popover shows.
    const std::optional<std::string>& countPopoverTaskId() const { return countPopoverTaskId_; }
    void closeCountPopover();

    // ---- KTTasksView ----------------------------------------------------------------------------
    void tasksViewReloadRows() override;
    void tasksViewRowChanged(std::size_t row) override;
    void tasksViewSelectRow(std::optional<std::size_t> row) override;
    void tasksViewBeginEditingRow(std::size_t row, bool newTask) override;
    void tasksViewEndEditing() override;
    void tasksViewScrollToRow(std::size_t row) override;
    void tasksViewScrollToRect(double top, double height) override;
    void tasksViewFocusTable() override;
    void tasksViewMakeWindowKey() override;
    void tasksViewSetSearchText(const std::string& text) override;
    void tasksViewShowSegment(int state) override;
    void tasksViewSetSyncing(bool syncing) override;
    void tasksViewButtonsChanged() override;
    void tasksViewReloadCountEditor() override;

    // ---- Table ----------------------------------------------------------------------------------
    bool tableViewSpacePressedForRow(int row) override;
    QMimeData* tableViewWriteRow(int row) override;
    bool tableViewValidateDrop(const QMimeData& data, int row, bool onRow) override;
    bool tableViewAcceptDrop(const QMimeData& data, int row) override;
    void tableViewShowContextMenu(QPoint position) override;
    void tableViewPressed(QPoint position) override;
    void tableViewReleased(std::optional<QPoint> position) override;

    // ---- Segments -------------------------------------------------------------------------------
    bool canChangeSelectFromToIndex(qint64 current, qint64 clicked) override;
    void segmentControllerDidSelectSegmentWithIndex(ZKSegmentedController*, qint64 index) override;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void layOut();
    void applyColors();
    void openCountPopover(const std::string& taskId);
    // Hands the table's selection to the logic (which expands the selected row).
    void selectionDidChange();
    // The row the logic holds for that id now; none when the task is gone.
    std::optional<int> rowOfTask(const std::string& taskId) const;
    // The open title editor, if any.
    QWidget* titleEditor() const;
    // Ends editing in the logic, with the editor's text when it reported one.
    void editorClosed();

    KTFontTextMeasurer measurer_;
    KTTasksViewControllerLogic logic_;
    KTCountPopoverContentFactory countContentFactory_;

    QToolButton* backButton_;
    ZKSegmentedController* segController_;
    QToolButton* filtersButton_;
    QLineEdit* searchField_;
    KTTasksTableView* table_;
    KTTasksTableModel* model_;
    KTTaskListDelegate* rowDelegate_;
    ZKColorView* bottomView_;
    ZKColorView* separatorView_;
    QToolButton* addTaskBtn_;
    QToolButton* taskCardButton_;
    ZKSyncControl* syncControl_;

    // The task whose title editor is open.
    std::optional<std::string> editingTaskId_;
    std::optional<std::string> editedText_;
    QPointer<QMenu> contextMenu_;
    std::unique_ptr<KTCountPopoverContent> countContent_;
    std::unique_ptr<Tetherpane> countPopover_;
    std::optional<std::string> countPopoverTaskId_;
    // While true, selection changes come from the logic and are not reported back.
    bool applyingSelection_ = false;
    // The control a left press went down on, and whether that press changed the selection: the
    // rows keep their heights until the button comes up, so the click lands where it was aimed.
    std::optional<KTTaskCell::Hit> pressedControl_;
    bool selectionWaits_ = false;
    bool searchPosted_ = false;
};
