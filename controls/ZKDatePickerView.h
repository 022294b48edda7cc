#pragma once

#include "controls/GUDatePickerControllerDelegate.h"
#include "controls/ZKDatePickerDelegate.h"
#include "platform/foundation/Scheduler.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

class GUDatePickerController;
class ZKDatePicker;
class ZKDatePickerViewDelegate;

// A drawn, rounded field showing one date in an inline date field. A click on the date opens a
// popover with a month calendar at the preferred edge; a pick there, or Return, closes it and
// reports the date. Dates within five years of the field's making can be entered.
class ZKDatePickerView : public QWidget,
                         private ZKDatePickerDelegate,
                         private GUDatePickerControllerDelegate {
    Q_OBJECT

  public:
    // Edges of the field, in its y-up coordinates.
    enum Edge : unsigned { MinXEdge = 0, MinYEdge = 1, MaxXEdge = 2, MaxYEdge = 3 };

    explicit ZKDatePickerView(QWidget* parent = nullptr);
    ~ZKDatePickerView() override;

    // Not owned; its owner clears it before letting go.
    ZKDatePickerViewDelegate* delegate() const { return delegate_; }
    void setDelegate(ZKDatePickerViewDelegate* delegate) { delegate_ = delegate; }

    // Sets the inline field only, also to a date outside the years that can be entered; reports
    // nothing.
    void setDate(double date);
    void setTextColor(const QColor& color);
    // Invalid (none) fills white.
    QColor backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(const QColor& color);
    QColor borderColor() const { return borderColor_; }
    void setBorderColor(const QColor& color);

    // The inline field at the left edge instead of centred.
    bool alignToLeftSide() const { return alignToLeftSide_; }
    void setAlignToLeftSide(bool align);
    // Moves the centred inline field (not the left-aligned one).
    double topContentOffset() const { return topContentOffset_; }
    void setTopContentOffset(double offset);
    // For the next popover.
    unsigned popoverPreferredEdge() const { return popoverPreferredEdge_; }
    void setPopoverPreferredEdge(unsigned edge) { popoverPreferredEdge_ = edge; }

    ZKDatePicker* datePicker() const { return datePicker_; }
    // The open popover, or none.
    GUDatePickerController* datePopover() const;
    // The last popover's controller; it stays after closing.
    GUDatePickerController* controller() const { return controller_; }

    // Closes an open popover and reports the date, then takes the focus.
    void stopEditing();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void pickerDateIsFocusing() override;
    void pickerDateShouldEndEditing() override { stopEditing(); }
    void selectDate(double date) override;
    void action(double date);
    void popoverDidClose();
    void updateDatePickerFrame();
    QPoint popoverOrigin(const QSize& size) const;

    bool alignToLeftSide_ = false;
    ZKDatePickerViewDelegate* delegate_ = nullptr;
    QColor backgroundColor_;
    QColor borderColor_;
    double topContentOffset_ = 0;
    unsigned popoverPreferredEdge_ = MaxXEdge;
    QPointer<GUDatePickerController> datePopover_;
    GUDatePickerController* controller_ = nullptr;
    ZKDatePicker* datePicker_;
    // The dates that can be entered.
    double earliest_, latest_;
    CancelHandle pendingFocus_;
};
