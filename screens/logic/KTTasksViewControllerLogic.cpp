#include "KTTasksViewControllerLogic.h"

KTTasksViewControllerLogic::KTTasksViewControllerLogic(KTTasksView& view, const KTTextMeasurer& measurer,
                                                       KTSettingsWindowOpener& settingsOpener)
    : view_(view), measurer_(measurer), settingsOpener_(settingsOpener) {}

KTTasksViewControllerLogic::~KTTasksViewControllerLogic() = default;

void KTTasksViewControllerLogic::setDataSource(KTTasksViewDataSource* dataSource) {
    dataSource_ = dataSource;
}
KTTaskRowContent KTTasksViewControllerLogic::content(std::size_t) const {
    return {};
}
std::optional<std::size_t> KTTasksViewControllerLogic::rowOfTask(const std::string&) const {
    return {};
}
std::optional<std::string> KTTasksViewControllerLogic::selectedTaskId() const {
    return {};
}
double KTTasksViewControllerLogic::rowHeight(std::size_t) const {
    return taskRowHeight;
}
bool KTTasksViewControllerLogic::canSelectRow(std::size_t) const {
    return false;
}
bool KTTasksViewControllerLogic::isFilterEnabled() const {
    return false;
}
bool KTTasksViewControllerLogic::isDetailsShown() const {
    return false;
}
std::string KTTasksViewControllerLogic::titleForDoneButton() const {
    return {};
}
std::string KTTasksViewControllerLogic::titleForTaskWithID(const std::string&) const {
    return {};
}
void KTTasksViewControllerLogic::update() {}
void KTTasksViewControllerLogic::viewDidAppear() {}
void KTTasksViewControllerLogic::viewWillDisappear() {}
void KTTasksViewControllerLogic::setAnimateLoader(bool) {}
void KTTasksViewControllerLogic::selectRow(std::optional<std::size_t>) {}
void KTTasksViewControllerLogic::doubleClickRow(std::size_t) {}
bool KTTasksViewControllerLogic::spacePressedForRow(std::size_t) {
    return false;
}
void KTTasksViewControllerLogic::segmentSelected(int) {}
void KTTasksViewControllerLogic::addButtonDidPressed() {}
void KTTasksViewControllerLogic::deleteButtonPressed() {}
void KTTasksViewControllerLogic::pasteFromBuffer() {}
bool KTTasksViewControllerLogic::checkUncheckSelectedTask() {
    return false;
}
void KTTasksViewControllerLogic::selectTaskWithID(const std::string&) {}
void KTTasksViewControllerLogic::searchTextChanged(const std::string&) {}
void KTTasksViewControllerLogic::clearSearch() {}
void KTTasksViewControllerLogic::syncButtonDidPressed() {}
void KTTasksViewControllerLogic::timerButtonDidPressed() {}
void KTTasksViewControllerLogic::showFilters() {}
void KTTasksViewControllerLogic::showHideDetailsButtonDidPress() {}
void KTTasksViewControllerLogic::columnDidResize() {}
void KTTasksViewControllerLogic::taskCellDoneAction(const std::string&) {}
void KTTasksViewControllerLogic::taskCellStartAction(const std::string&) {}
void KTTasksViewControllerLogic::taskCellPasteAction(const std::optional<std::string>&) {}
void KTTasksViewControllerLogic::taskCellDeleteAction(const std::string&) {}
void KTTasksViewControllerLogic::taskCellChangeEditingMode(const std::string&, bool) {}
void KTTasksViewControllerLogic::taskCellChangedTitle(const std::string&, double, double) {}
std::string KTTasksViewControllerLogic::taskCellDidEndEditing(const std::string&, const std::string&) {
    return {};
}
void KTTasksViewControllerLogic::requestDrag(std::size_t,
                                             std::function<void(std::optional<std::string>)> answer) {
    answer({});
}
bool KTTasksViewControllerLogic::validateDrop(std::size_t, bool) const {
    return false;
}
bool KTTasksViewControllerLogic::acceptDrop(const std::optional<std::vector<std::string>>&, std::size_t) {
    return false;
}
std::optional<KTTasksMenu> KTTasksViewControllerLogic::contextMenu(std::optional<std::size_t>) const {
    return {};
}
void KTTasksViewControllerLogic::performMenuAction(KTTasksMenuAction, const std::optional<std::string>&) {}
void KTTasksViewControllerLogic::countEditorDidChange() {}
void KTTasksViewControllerLogic::countEditorDidClose() {}
