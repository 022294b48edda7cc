#pragma once

#include "screens/logic/details/KTTaskIntervalsList.h"

#include <QPointer>
#include <QTableWidget>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>

// The table of a task's intervals (start, duration), as the intervals tab and the count editor
// show it. A double click edits a start time or a duration in place; the edit names the interval
// by the id it had when editing began, survives reloads while that interval is listed, and is
// checked when it ends (Return, or the focus leaving it); Escape closes it storing nothing.
class KTPomodorosView : public QTableWidget {
    Q_OBJECT

  public:
    enum Column { StartColumn = 0, DurationColumn = 1 };

    explicit KTPomodorosView(KTTaskIntervalsList::Order order, QWidget* parent = nullptr);
    ~KTPomodorosView() override;

    KTTaskIntervalsList& intervals() { return intervals_; }
    const KTTaskIntervalsList& intervals() const { return intervals_; }

    void reload();
    // The width at which every start time fits on one line beside its duration.
    int oneLineWidth() const;
    std::optional<std::size_t> selectedRow() const;
    // Selects that row alone, or none.
    void selectRowAtIndex(std::optional<std::size_t> row);

    // Ends any open edit first; nothing for a row past the end.
    void startEditing(std::size_t row, Column column);
    // Checks and stores the open edit, if any; a refusal shows its alert and changes nothing.
    void endEditing();
    // The open editor, for tests: a KTDatePicker or a QLineEdit.
    QWidget* editor() const { return editor_; }
    // The cell the open editor covers; invalid while none is open.
    QModelIndex editingIndex() const;

    // An edit ended (stored or refused), naming its interval.
    std::function<void(const std::string& id)> onDidEndEditing;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;

  private:
    void placeEditor();
    void dropEditor();

    KTTaskIntervalsList intervals_;
    QPointer<QWidget> editor_;
    std::string editingID_;
    Column editingColumn_ = StartColumn;
};
