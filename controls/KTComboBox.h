#pragma once

#include "platform/foundation/Scheduler.h"

#include <QComboBox>
#include <QTimer>

class KTComboBoxDelegate;
class QAbstractScrollArea;

// An editable combo box that knows whether its list is open, gives the list an HVScroller shortly
// after it opens, and tells its delegate when it becomes first responder: when the keyboard comes to
// it from elsewhere in its window, not when its own list closes or its window comes back. Typed text
// always goes to the box's text, also while the list is open (which then closes), and replaces the
// whole value after a click or Tab into the box. With the list open, Tab still moves on (also in a
// box that only lists), and Return ends the editing unless the user has marked a row.
class KTComboBox : public QComboBox {
    Q_OBJECT

  public:
    explicit KTComboBox(QWidget* parent = nullptr);
    ~KTComboBox() override;

    bool isPopUpOpen() const { return isPopUpOpen_; }
    void setIsPopUpOpen(bool open) { isPopUpOpen_ = open; }

    // Not owned; its owner clears it before letting go.
    KTComboBoxDelegate* delegate() const { return delegate_; }
    void setDelegate(KTComboBoxDelegate* delegate) { delegate_ = delegate; }

    // The list's window while the list is open, else none.
    QWidget* comboBoxPopUpWindow() const;
    // The window itself when it is a scroll area, else its first direct child that is one.
    static QAbstractScrollArea* findScrollView(QWidget* window);

    // Opens the list after `seconds` unless by then it is open, the box has lost the keyboard (to
    // another box or to an alert) or the user has typed into it since it became first responder.
    void openListAfter(double seconds);

    void showPopup() override;
    void hidePopup() override;

  protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    // The wheel scrolls what lies under the box; the value changes by typing or from the list.
    void wheelEvent(QWheelEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void installScroller();
    // The list is closed, yet its window has the application's activation.
    bool closedListHoldsActivation() const;

    bool isPopUpOpen_ = false;
    bool typedSinceFocus_ = false;
    bool selectOnRelease_ = false;
    KTComboBoxDelegate* delegate_ = nullptr;
    CancelHandle pendingScroller_;
    QTimer pendingOpen_;
};
