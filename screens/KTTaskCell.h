#pragma once

#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>
#include <optional>
#include <string>

class QPainter;
struct KTTaskRowContent;

// One task row of the task list, painted by the list's delegate over the row view: the done check
// box (none for the default task), the title (one elided line, wrapped by words while the row is
// the selected, expanded one), the interval icon with the count "completed" or "completed/planned"
// and, on a selected to-do row, the play button in place of the count. The title's editor is a
// widget of the delegate and exists only on the row being edited; this class only tells where.
//
// Every text is drawn as plain text. The geometry answers take the row's rectangle in view
// coordinates, so the delegate can hit-test clicks with the same numbers it paints with.
class KTTaskCell {
  public:
    KTTaskCell();

    // Takes what the row shows of that task, and the named colours again.
    void configure(const KTTaskRowContent& content, const std::string& taskId);

    bool selected() const { return selected_; }
    void setSelected(bool selected) { selected_ = selected; }
    bool isDone() const { return isDone_; }
    const std::string& taskId() const { return taskId_; }
    const QString& title() const { return title_; }
    const QString& countText() const { return countText_; }
    // The default task's row: no check box, no rename, no Done.
    bool isOtherCell() const { return isOtherCell_; }

    bool showsCheckBox() const { return !isOtherCell_; }
    // Done rows always show the count; a selected to-do row shows the play button instead.
    bool showsCount() const { return !selected_ || isDone_; }
    bool showsPlayButton() const { return selected_ && !isDone_; }
    // The size the count is set in: 16 pt, less while it is wider than its field − 8, never below 12.
    double countFontSize() const { return countFontSize_; }

    QRect checkBoxRect(const QRect& row) const;
    QRect titleRect(const QRect& row) const;
    // The interval icon: the count popover points at it.
    QRect pomodoroImageRect(const QRect& row) const;
    QRect countRect(const QRect& row) const;
    QRect playButtonRect(const QRect& row) const;

    enum class Control { CheckBox, PlayButton, Count };
    struct Hit {
        Control control;
        std::string taskId;
        QRect area; // where the control lies, in the coordinates of the row
    };
    // The control shown under `at`, if any.
    std::optional<Hit> hitAt(const QRect& row, QPoint at) const;

    // Paints the cell; the title is left out while `editing` (the editor covers it).
    void paint(QPainter& painter, const QRect& row, bool editing = false) const;

    // The title's font and the width it is set in: a selected row's height is measured with them.
    static QFont titleFont();
    static constexpr int kTitleWidth = 165;
    // Rows are this high unless expanded; headers are 20.
    static constexpr int kRowHeight = 40;
    // The expanded height for a title measured at `textHeight`: + 15, rounded down, at least 40.
    static int expandedHeight(double textHeight);

  private:
    void updateCountFont();
    void paintCheckBox(QPainter& painter, const QRect& box) const;
    void paintPlayButton(QPainter& painter, const QRect& box) const;
    void paintPomodoroImage(QPainter& painter, const QRect& box) const;

    bool selected_ = false;
    bool isDone_ = false;
    bool isOtherCell_ = false;
    std::string taskId_;
    QString title_;
    QString countText_;
    double countFontSize_ = 16;
    QFont countFont_;
    QColor titleColor_;
    QColor countColor_;
    QColor separatorColor_;
    QColor checkBoxColor_;
};
