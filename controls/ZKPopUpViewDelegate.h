#pragma once

#include <QString>
#include <functional>

class ZKPopUpView;

// Receives the choices and inline edits of a ZKPopUpView. A view in which inline entry can
// start needs the three entry methods; the defaults do nothing (a new entry then never opens).
class ZKPopUpViewDelegate {
  public:
    virtual ~ZKPopUpViewDelegate() = default;
    virtual void popUpViewDidSelectElementWithIndex(ZKPopUpView* view, qint64 index) = 0;
    virtual void popUpViewAddNewElementsWithTitle(ZKPopUpView*, const QString&) {}
    // A rename opens on the element at this index. The elements may change before it ends, and
    // with them what the index at the end points to.
    virtual void popUpViewWillRenameElementWithIndex(ZKPopUpView*, qint64) {}
    virtual void endEditingElementWithIndexNewTitle(qint64, const QString&) {}
    // Asked before a new-element entry opens; it opens when the completion receives true.
    virtual void shouldAddNewElementPopUpViewCompletion(ZKPopUpView*, std::function<void(bool)>) {}
    // "Reset Filters" is acted on only by a delegate that answers it.
    virtual bool respondsToPopUpViewResetFilters() const { return false; }
    virtual void popUpViewResetFilters(ZKPopUpView*) {}
};
