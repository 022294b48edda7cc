#pragma once

#include <QString>
#include <optional>

class ZKPopUpView;

// Supplies the elements of a ZKPopUpView. The optional answers have defaults: no details, no
// "Add Task" or "Reset Filters", and inline entry exactly when there is one element (nullopt).
class ZKPopUpViewDataSource {
  public:
    virtual ~ZKPopUpViewDataSource() = default;
    virtual qint64 numberElementsforPopUpView(ZKPopUpView* view) = 0;
    virtual QString popUpViewElementWithIndex(ZKPopUpView* view, qint64 index) = 0;
    virtual QString popUpViewElementDetailsWithIndex(ZKPopUpView*, qint64) { return {}; }
    // Whether a single click starts inline entry instead of opening the list.
    virtual std::optional<bool> popUpViewCanStartEditing(ZKPopUpView*) { return std::nullopt; }
    // Whether the placeholder (entry offered) shows instead of the title.
    virtual std::optional<bool> popUpViewNeedShowTextField(ZKPopUpView*) { return std::nullopt; }
    virtual bool enabledAddAction() { return false; }
    virtual bool enabledResetFiltersAction() { return false; }
};
