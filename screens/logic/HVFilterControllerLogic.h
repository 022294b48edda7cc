#pragma once

#include "tasks/HVGlobalTagsListModeCoverSearchList.h"
#include "tasks/HVGlobalTagsListModelCoverDelegate.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class HVFilterControllerDataSource;
class HVFilterObject;

// What the filter panel shows of the due-date rule. Texts are the English keys of the string table.
struct HVDueDateControls {
    std::int64_t popUpTag = 0; // the pop-up item to select
    std::string fromLabel;
    bool fromShown = false;
    bool toShown = false;
    double fromDate = 0;
    double toDate = 0;
    bool operator==(const HVDueDateControls&) const = default;
};

// One item of the due-date pop-up, in menu order; a separator has no title.
struct HVDueDateMenuItem {
    const char* title;
    std::int64_t tag;
    bool isSeparator() const { return title == nullptr; }
};

// A frame with y growing upward from the bottom edge of its superview.
struct HVUpFrame {
    double x, y, width, height;
    bool operator==(const HVUpFrame&) const = default;
};

// How the filter panel's logic asks its view to show a change.
class HVFilterControllerView {
  public:
    virtual ~HVFilterControllerView() = default;
    // The rows and every check box may have changed.
    virtual void filterControllerReloadTags() = 0;
    virtual void filterControllerShowDueDate(const HVDueDateControls& controls) = 0;
};

// The filter panel without its widgets. It keeps no filter of its own: every change goes at once
// into the filter its data source hands over, asked afresh each time. Its only state is
// `selectedTags`, a mirror of the filter's tag list (the titles switched off), rebuilt by update
// and kept in step by its own changes; changes others make show after the next update. Without
// a data source there are no rows and nothing changes; the due-date part needs an
// HVFilterObject and otherwise shows the rule as off and changes nothing.
class HVFilterControllerLogic : private HVGlobalTagsListModelCoverDelegate {
  public:
    enum class Picker { From, To, Other };

    explicit HVFilterControllerLogic(HVFilterControllerView& view);
    ~HVFilterControllerLogic() override;
    HVFilterControllerLogic(const HVFilterControllerLogic&) = delete;
    HVFilterControllerLogic& operator=(const HVFilterControllerLogic&) = delete;

    // Non-owning; its owner clears it before letting go. Setting it refreshes nothing.
    HVFilterControllerDataSource* dataSource() const { return dataSource_; }
    void setDataSource(HVFilterControllerDataSource* dataSource) { dataSource_ = dataSource; }
    // The data source's filter; null without one.
    std::shared_ptr<HVMutableTagsContainerProtocol> filter() const;
    // The filter when it is an HVFilterObject, else null.
    std::shared_ptr<HVFilterObject> filterObject() const;

    // ---- Tags -----------------------------------------------------------------------------------
    // The rows are the tag model's titles: "No tags", then every tag a task links to, by id.
    HVGlobalTagsListModeCoverSearchList& tagsModel() { return tagsModel_; }
    std::size_t numberOfRows();
    // Empty past the end.
    std::string titleAtRow(std::size_t row);
    // A ticked box: the title is not switched off.
    bool isTitleShown(const std::string& title) const;
    const std::vector<std::string>& selectedTags() const { return selectedTags_; }

    // Rebuilds the rows and the mirror from the filter, then shows the due-date rule.
    void update();
    // Switches one title off, or on again when it is off.
    void updateFilterTagState(const std::string& title);
    // Every tag shown ("No tags" too).
    void selectAll();
    // Every row's title switched off, appended in row order after those already off.
    void deselectAll();
    // The rule off and every tag shown; the rule's date and span stay.
    void reset();

    // ---- Due date -------------------------------------------------------------------------------
    // The pop-up's items: tags 0-4 are rules, 1000-1005 the filter object's ready-made rules.
    static const std::vector<HVDueDateMenuItem>& dueDateMenu();
    HVDueDateControls dueDateControls() const;
    void updateDueDateFilters();
    // A pop-up item was chosen.
    void changedDueDateFilteringMode(std::int64_t tag);
    // A picker reported a new date; a date that is not finite is no date and is ignored.
    void datePickerDidChangeDate(Picker picker, double date);

    // ---- Embedding ------------------------------------------------------------------------------
    // Select All and Deselect All along the bottom edge of a tag part of that width, overlapping
    // by one point in the middle.
    static std::pair<HVUpFrame, HVUpFrame> tagsButtonsFrames(double width);

  private:
    void globalTagsListModelCoverDidUpdate(HVGlobalTagsListModelCover&) override { update(); }
    void globalTagsListModelCoverTagsListForTaskWithIDDidUpdate(HVGlobalTagsListModelCover&,
                                                                const std::string&) override {
        update();
    }

    HVFilterControllerView& view_;
    HVFilterControllerDataSource* dataSource_ = nullptr;
    HVGlobalTagsListModeCoverSearchList tagsModel_;
    std::vector<std::string> selectedTags_;
};
