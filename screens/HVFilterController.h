#pragma once

#include "controls/ZKCDatePickerProtocol.h"
#include "screens/logic/HVFilterControllerLogic.h"

#include <QColor>
#include <QFont>
#include <QPointer>
#include <QWidget>
#include <optional>

class HVFilterCell;
class HVFilterControllerDataSource;
class HVFilterControllerDelegate;
class HVFilterTable;
class HVFilterTagsModel;
class HVPopUpButton;
class HVTagsBackView;
class HVTitleButton;
class QLabel;
class ZKCDatePicker;
class ZKColorView;

// The filter panel: which tags the task list shows (a check box per tag) and its due-date rule
// (a pop-up and one or two date pickers). It edits at once the filter its data source hands over
// (see HVFilterControllerLogic); "Back" goes to its delegate. The reports window embeds only its
// tag part: tagsBackView(), moved into a container of its own, then adjustTagsControl().
// Named colours are applied again on every appearance change and before the panel is shown.
class HVFilterController : public QWidget, private HVFilterControllerView, private ZKCDatePickerProtocol {
    Q_OBJECT

  public:
    explicit HVFilterController(QWidget* parent = nullptr);
    ~HVFilterController() override;

    // Both non-owning; their owners clear them before letting go. Setting the data source
    // reloads the rows (all ticked until the next update).
    void setDataSource(HVFilterControllerDataSource* dataSource);
    HVFilterControllerDataSource* dataSource() const { return logic_.dataSource(); }
    void setDelegate(HVFilterControllerDelegate* delegate) { delegate_ = delegate; }
    HVFilterControllerDelegate* delegate() const { return delegate_; }

    // Rows, check boxes and the due-date controls read again from the filter.
    void update();

    // ---- Embedding the tag part -----------------------------------------------------------------
    HVTagsBackView* tagsBackView() const;
    // Select All and Deselect All along the bottom edge of tagsBackView, the table above them.
    void adjustTagsControl();
    QFont tagsFont() const { return tagsFont_; }
    void setTagsFont(const QFont& font);
    // The named colour "filters_tags_text_color" until one is set.
    QColor tagsTextColor() const;
    void setTagsTextColor(const QColor& color);
    QFont tagsButtonsFont() const { return tagsButtonsFont_; }
    void setTagsButtonsFont(const QFont& font);
    // The named colour "filters_tags_buttons_text_color" until one is set.
    QColor tagsButtonsTextColor() const;
    void setTagsButtonsTextColor(const QColor& color);

    // ---- Views, for tests and embedding ---------------------------------------------------------
    HVFilterTable* tableView() const { return tableView_; }
    HVPopUpButton* dueDateFilterPopupButton() const { return dueDateFilterPopupButton_; }
    ZKCDatePicker* fromDatePicker() const { return fromDatePicker_; }
    ZKCDatePicker* toDatePicker() const { return toDatePicker_; }
    QLabel* fromDateLabel() const { return fromDateLabel_; }
    QLabel* toDateLabel() const { return toDateLabel_; }
    HVTitleButton* selectAllBtn() const { return selectAllBtn_; }
    HVTitleButton* deselectAllBtn() const { return deselectAllBtn_; }
    HVTitleButton* backButton() const { return backButton_; }
    HVTitleButton* resetButton() const { return resetButton_; }
    HVFilterControllerLogic& logic() { return logic_; }

    // The pop-up's action.
    Q_INVOKABLE void changedDueDateFilteringMode(HVPopUpButton* sender);

  protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    void filterControllerReloadTags() override;
    void filterControllerShowDueDate(const HVDueDateControls& controls) override;
    void datePickerDidChangeDate(QWidget* reporter, double date) override;

    void buildViews();
    void buildDueDatePopUp();
    void updateTagsButtons();
    void updateColors();
    void rowClicked(const QModelIndex& index);
    QLabel* makeLabel(const char* title);
    void styleLabel(QLabel* label);

    HVFilterControllerLogic logic_;
    HVFilterControllerDelegate* delegate_ = nullptr;
    QFont tagsFont_;
    QFont tagsButtonsFont_;
    std::optional<QColor> tagsTextColor_;
    std::optional<QColor> tagsButtonsTextColor_;

    QPointer<HVTagsBackView> tagsBackView_;
    HVFilterTable* tableView_ = nullptr;
    HVFilterTagsModel* tagsModel_ = nullptr;
    HVFilterCell* cell_ = nullptr;
    HVTitleButton* selectAllBtn_ = nullptr;
    HVTitleButton* deselectAllBtn_ = nullptr;
    QLabel* filterLabel_ = nullptr;
    QLabel* dueDateFilterModeLabel_ = nullptr;
    QLabel* fromDateLabel_ = nullptr;
    QLabel* toDateLabel_ = nullptr;
    HVPopUpButton* dueDateFilterPopupButton_ = nullptr;
    ZKCDatePicker* fromDatePicker_ = nullptr;
    ZKCDatePicker* toDatePicker_ = nullptr;
    ZKColorView* bottomView_ = nullptr;
    ZKColorView* separatorView_ = nullptr;
    HVTitleButton* backButton_ = nullptr;
    HVTitleButton* resetButton_ = nullptr;
};
