#pragma once

#include "controls/ZKCDatePickerProtocol.h"

#include <QColor>
#include <QWidget>
#include <optional>

class ZKCPullDownCalendar;
class ZKCWindow;
class ZKStaticDatePicker;

// A compact, bordered field showing a date and, optionally, a time of day. A click on the date, or
// Space while the picker has the keys, drops a calendar window beneath it (a text date field over a
// month calendar); a pick in the month calendar closes it, typing keeps it open. Every change goes
// to the delegate.
class ZKCDatePicker : public QWidget, private ZKCDatePickerProtocol {
    Q_OBJECT

  public:
    explicit ZKCDatePicker(QWidget* parent = nullptr);
    ~ZKCDatePicker() override;

    bool showTime() const { return showTime_; }
    void setShowTime(bool show);
    // Keeps the calendar window light whatever the appearance.
    bool forceAquaAppearance() const { return forceAquaAppearance_; }
    void setForceAquaAppearance(bool force);

    ZKStaticDatePicker* datePicker() const { return datePicker_; }
    ZKStaticDatePicker* timePicker() const { return timePicker_; }
    ZKCPullDownCalendar* pullDowmCalendar();
    ZKCWindow* pickerWindow();

    // Invalid (none) draws light grey; clearing keeps the colour shown until updateColors.
    QColor borderColor() const { return borderColor_; }
    void setBorderColor(const QColor& color);
    // Invalid (none) draws white; clearing keeps the colour shown until updateColors.
    QColor backColor() const { return backColor_; }
    void setBackColor(const QColor& color);
    double borderCornerRadius() const { return borderCornerRadius_; }
    void setBorderCornerRadius(double radius);
    // Both fields and the calendar's text field.
    void setTextColor(const QColor& color);
    // Re-applies the fill and border with their fallbacks (also on an appearance change).
    void updateColors();

    // Not owned; its owner clears it before letting go.
    ZKCDatePickerProtocol* delegate() const { return delegate_; }
    void setDelegate(ZKCDatePickerProtocol* delegate) { delegate_ = delegate; }

    // The date last set or picked; none until then.
    std::optional<double> date() const { return date_; }
    void setDate(double date);

    // "ZKCPullDownCalendar", with "_japan" under the Japanese calendar.
    static QString calendarNibName();

    // Opens the calendar window (also what making the picker first responder does).
    void showCalendar();
    void makeFirstResponder() { showCalendar(); }
    void closePickerWindow();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override;

  private:
    // From the calendar.
    void datePickerDidChangeDate(QWidget* reporter, double date) override;
    bool respondsToMoveResponderToNextView() const override { return true; }
    void moveResponderToNextView() override;

    void timePickerDidChangeTime(double value);
    void createDatePickerSubviews();
    void applyWindowAppearance();

    bool showTime_ = true;
    bool forceAquaAppearance_ = true;
    QColor borderColor_;
    QColor backColor_;
    QColor shownBorderColor_;
    QColor shownBackColor_;
    double borderCornerRadius_ = 4;
    ZKCDatePickerProtocol* delegate_ = nullptr;
    std::optional<double> date_;

    ZKStaticDatePicker* datePicker_ = nullptr;
    ZKStaticDatePicker* timePicker_ = nullptr;
    ZKCWindow* pickerWindow_ = nullptr;
    ZKCPullDownCalendar* pullDowmCalendar_ = nullptr;
};
