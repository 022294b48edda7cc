/*
 * Shows the rows and the total it pulls from a data source, as counts of work intervals or as
 * hours and minutes. The constructor builds the table, separator and footer, then calls refresh,
 * the one place that asks the data source; a change of units goes through it too. Nothing here
 * watches the data, so the owner calls refresh when it changes. The source is a plain pointer that
 * has to stay valid for every refresh.
 */
#include "reports/KTTaskPomodoroList.h"

#include "controls/ZKColorView.h"
#include "platform/desktop/Localized.h"
#include "platform/desktop/ZKColors.h"
#include "platform/desktop/ZKFonts.h"
#include "reports/KTTaskPomodoroListDataSource.h"
#include "reports/ReportColors.h"
#include "reports/data/ReportTexts.h"

#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// Footer labels take this colour once, at construction; cells take it again at each refresh, as
// they are made anew.
QColor labelColor() {
    return colorNamed("reports_label_color", whiteColor(0.57));
}

QLabel* footerLabel(QWidget* parent, Qt::Alignment alignment) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(alignment | Qt::AlignVCenter);
    label->setFont(namedFont(QStringLiteral("HelveticaNeue"), 14));
    setPaletteColor(label, QPalette::WindowText, labelColor());
    return label;
}

// With no flag but enabled, the item can be neither selected nor edited. The table owns it once
// setItem has taken it.
QTableWidgetItem* cell(const QString& text, const QFont& font, Qt::Alignment alignment) {
    auto* item = new QTableWidgetItem(text);
    item->setFont(font);
    item->setForeground(labelColor());
    item->setTextAlignment(alignment | Qt::AlignVCenter);
    item->setFlags(Qt::ItemIsEnabled);
    return item;
}

} // namespace

// The refresh at the end calls the data source before the caller holds a pointer to the new list,
// so the source must be ready to answer by then.
KTTaskPomodoroList::KTTaskPomodoroList(KTTaskPomodoroListDataSource* dataSource, QWidget* parent)
    : QWidget(parent), dataSource_(dataSource), colorView_(new ZKColorView(this)), tasksTable_(new QTableWidget(this)),
      separatorView_(new ZKColorView(this)), totalPomodorosLabel_(footerLabel(this, Qt::AlignLeft)),
      counLabel_(footerLabel(this, Qt::AlignRight)) {
    const QColor back = colorNamed("reports_popover_back_color", Qt::white);
    colorView_->setBackgroundColor(back);
    // The backdrop is in no layout; lowered, it stays behind its siblings, and resizeEvent keeps
    // it at full size.
    colorView_->lower();
    separatorView_->setBackgroundColor(colorNamed("reports_popover_separator_color", colorWithHEX(0xCDCDCD)));
    separatorView_->setFixedHeight(1);

    tasksTable_->setColumnCount(2);
    tasksTable_->horizontalHeader()->hide();
    tasksTable_->verticalHeader()->hide();
    tasksTable_->verticalHeader()->setDefaultSectionSize(kRowHeight);
    // The amounts get the width they need and the titles share out what is left.
    tasksTable_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    tasksTable_->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    tasksTable_->setSelectionMode(QAbstractItemView::NoSelection);
    tasksTable_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tasksTable_->setFocusPolicy(Qt::NoFocus);
    tasksTable_->setShowGrid(false);
    tasksTable_->setFrameShape(QFrame::NoFrame);
    setPaletteColor(tasksTable_->viewport(), QPalette::Base, back);
    setPaletteColor(tasksTable_, QPalette::Base, back);

    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(12, 6, 12, 8);
    footer->addWidget(totalPomodorosLabel_);
    footer->addWidget(counLabel_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The stretch gives the table all spare height, so the footer stays at the bottom and long
    // lists scroll.
    layout->addWidget(tasksTable_, 1);
    layout->addWidget(separatorView_);
    layout->addLayout(footer);
    resize(260, 220);
    refresh();
}

void KTTaskPomodoroList::resizeEvent(QResizeEvent*) {
    colorView_->setGeometry(rect());
}

void KTTaskPomodoroList::setShowIntervals(bool showIntervals) {
    showIntervals_ = showIntervals;
    refresh();
}

// Three intervals of 1500 seconds give "3" in interval units, otherwise the text made from 4500
// seconds.
QString KTTaskPomodoroList::amountText(std::int64_t count, std::int64_t seconds) const {
    return showIntervals_ ? QString::number(count) : QString::fromStdString(ReportTexts::hoursMinutes(seconds));
}

void KTTaskPomodoroList::refresh() {
    totalPomodorosLabel_->setText(localized(showIntervals_ ? "Total Work Intervals" : "Total Work Time"));
    // Without a source, or with a negative count, there are no rows, so the loop below never
    // touches a null pointer.
    const std::int64_t rows = dataSource_ ? std::max<std::int64_t>(0, dataSource_->countTaskInPomodoroList(*this)) : 0;
    counLabel_->setText(dataSource_ ? amountText(dataSource_->totalpomodorosCount(*this),
                                                 dataSource_->totalpomodorosDuration(*this))
                                    : QString());
    // Deletes the old items first, so that no cell of a longer, earlier list remains.
    tasksTable_->clearContents();
    tasksTable_->setRowCount(int(rows));
    const QFont titleFont = namedFont(QStringLiteral("HelveticaNeue"), 14);
    const QFont countFont = namedFont(QStringLiteral("HelveticaNeue"), 15);
    for (std::int64_t row = 0; row < rows; ++row) {
        // Item views draw their text as plain text.
        tasksTable_->setItem(int(row), 0, cell(dataSource_->titleTaskAtIndex(*this, row), titleFont, Qt::AlignLeft));
        // Both amounts are asked for whatever the units; amountText picks one.
        tasksTable_->setItem(int(row), 1,
                             cell(amountText(dataSource_->countPomodoroForTaskAtIndex(*this, row),
                                             dataSource_->pomodorosDurationForTaskAtIndex(*this, row)),
                                  countFont, Qt::AlignRight));
    }
}
