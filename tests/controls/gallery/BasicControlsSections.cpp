// Strips for the attached window, progress ring, pop-up list, segmented control, buttons and
// back views.
#include "controls/BackgroundView.h"
#include "controls/GUBackView.h"
#include "controls/KTSliderCell.h"
#include "controls/Tetherpane.h"
#include "controls/WJProgressView.h"
#include "controls/YQButtonTextTopCell.h"
#include "controls/YUpGeometry.h"
#include "controls/ZKButtonCell.h"
#include "controls/ZKButton_event.h"
#include "controls/ZKColorCircleView.h"
#include "controls/ZKColorSegmentControl.h"
#include "controls/ZKColorSegmentControlDataSource.h"
#include "controls/ZKColorView.h"
#include "controls/ZKFlatButton.h"
#include "controls/ZKPopUpView.h"
#include "controls/ZKPopUpViewDataSource.h"
#include "controls/ZKPopUpViewDelegate.h"
#include "controls/ZKSegmentedController.h"
#include "platform/desktop/ZKColors.h"
#include "tests/controls/gallery/GallerySection.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <memory>

namespace {

// Adding a widget to the layout makes it a child of the strip, so whoever owns the strip owns them
// all. The stretch at the end keeps the widgets together on the left.
QWidget* row(std::initializer_list<QWidget*> widgets) {
    auto* strip = new QWidget;
    auto* layout = new QHBoxLayout(strip);
    for (QWidget* widget : widgets)
        layout->addWidget(widget);
    layout->addStretch();
    return strip;
}

// Returns the pointer with its own type, so the caller can go on with setters that QWidget lacks.
// The fixed size keeps the layout from stretching the control.
template <typename Widget> Widget* sized(Widget* widget, int width, int height) {
    widget->setFixedSize(width, height);
    return widget;
}

QImage disc(int size, const QColor& color) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it is cleared before the disc is drawn.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    // Inset by one pixel on each side to leave room for the smoothed edge: size 24 gives a circle
    // 22 across, from 1 to 23.
    painter.drawEllipse(QRectF(1, 1, size - 2, size - 2));
    return image;
}

// A pane as the screens style it, shown as the picture its window shows.
QLabel* panePicture(TetherpaneSide side, bool headerFooter, bool arrow, bool squareRight) {
    QWidget content;
    content.resize(140, 70);
    auto pane = Tetherpane::create(&content, {400, 400}, nullptr, side);
    pane->setCornerRadius(9);
    pane->setViewMargin(1);
    pane->setBorderWidth(1);
    pane->setBackgroundColor(colorNamed("main_back_color", Qt::white));
    pane->setBorderColor(colorNamed("window_border_color", Qt::gray));
    pane->setDrawHeaderFooter(headerFooter);
    pane->setHasArrow(arrow);
    pane->setSkipRoundingOnRightSide(squareRight);
    auto* label = new QLabel;
    // The label keeps its own pixmap, so the picture outlasts the pane, which goes when the
    // function returns.
    label->setPixmap(QPixmap::fromImage(pane->backgroundImage()));
    return label;
}

// Four still pictures show the pane with different sides and options; the button opens a live one.
QWidget* attachedWindows() {
    auto* open = new QPushButton("Open below this button");
    QObject::connect(open, &QPushButton::clicked, open, [open] {
        // Static, so the pane stays alive after the click handler returns. The next click puts a
        // new pane in its place, and the assignment destroys the old one.
        static std::unique_ptr<Tetherpane> pane;
        auto* content = new QLabel("  Attached window content");
        content->resize(220, 90);
        // The middle of the button's bottom edge in global coordinates: a button of 160 by 30
        // gives its point (80, 30). It is converted by screenFromQt before the pane gets it.
        const QPoint bottom = open->mapToGlobal(QPoint(open->width() / 2, open->height()));
        pane = Tetherpane::create(content, YUpGeometry::screenFromQt(QPointF(bottom)), nullptr, 1);
        pane->setCornerRadius(9);
        pane->setViewMargin(1);
        pane->setBorderWidth(1);
        pane->setBackgroundColor(colorNamed("main_back_color", Qt::white));
        pane->setBorderColor(colorNamed("window_border_color", Qt::gray));
        pane->show();
    });
    return row({panePicture(1, true, true, false), panePicture(2, false, false, true),
                panePicture(11, false, true, false), panePicture(4, false, true, false), open});
}

// Three rings stand still at the start, a quarter and the end; the fourth keeps moving.
QWidget* progressRings() {
    std::vector<QWidget*> rings;
    for (double value : {0.0, 0.25, 1.0}) {
        auto* ring = sized(new WJProgressView, 100, 80);
        ring->setProgress(value);
        rings.push_back(ring);
    }
    auto* moving = sized(new WJProgressView, 100, 80);
    moving->setProgressLineColor(colorNamed("app_green_color", colorWithHEX(0x62C6A6)));
    moving->setProgress(0);
    // The ring is the timer's parent, so the ticks end when the ring is deleted.
    auto* timer = new QTimer(moving);
    QObject::connect(timer, &QTimer::timeout, moving, [moving] {
        // Each tick adds 0.2, so five ticks lead from 0 to 1 and the sixth goes back to 0. The
        // test is >= because repeated addition of 0.2 need not give exactly 1.
        moving->setProgress(moving->progress() >= 1 ? 0 : moving->progress() + 0.2, true);
    });
    timer->start(800);
    return row({rings[0], rings[1], rings[2], moving});
}

// Answers the pop-up list from one list of titles and writes the user's additions and edits back
// into it. Having more than one title also switches on the details text and the add and reset
// actions, so a single-title list shows the control without them.
class Tasks : public ZKPopUpViewDataSource, public ZKPopUpViewDelegate {
  public:
    explicit Tasks(QStringList titles) : titles_(std::move(titles)) {}
    qint64 numberElementsforPopUpView(ZKPopUpView*) override { return titles_.size(); }
    QString popUpViewElementWithIndex(ZKPopUpView*, qint64 index) override { return titles_.at(index); }
    QString popUpViewElementDetailsWithIndex(ZKPopUpView*, qint64 index) override {
        return index == 0 && titles_.size() > 1 ? QStringLiteral("2/4") : QString();
    }
    bool enabledAddAction() override { return titles_.size() > 1; }
    bool enabledResetFiltersAction() override { return titles_.size() > 1; }
    void popUpViewDidSelectElementWithIndex(ZKPopUpView*, qint64) override {}
    void popUpViewAddNewElementsWithTitle(ZKPopUpView* view, const QString& title) override {
        titles_.append(title);
        // The title is appended first so that this index exists: with three titles the new one is
        // selected at index 3.
        view->setIndexOfSelectElement(titles_.size() - 1);
    }
    void endEditingElementWithIndexNewTitle(qint64 index, const QString& title) override {
        // The index must be that of an existing title; nothing here checks it.
        titles_[index] = title;
    }
    void shouldAddNewElementPopUpViewCompletion(ZKPopUpView*, std::function<void(bool)> completion) override {
        // Agrees at once, inside the call, so no question is put to the user before an element is
        // added.
        completion(true);
    }

  private:
    QStringList titles_;
};

ZKPopUpView* popUp(Tasks* tasks, bool tinted) {
    auto* view = sized(new ZKPopUpView, 240, 30);
    view->setDataSource(tasks);
    view->setDelegate(tasks);
    view->setEditable(true);
    view->setBackGroundColor(colorNamed("main_back_color", Qt::white));
    // The tint also colours the texts, so the text colours come after it.
    if (tinted) view->setTintColor(colorNamed("details_fields_border_color", Qt::gray));
    view->setTextColor(colorNamed("main_label_color", Qt::black));
    view->setPlaceholderTextColor(colorNamed("placeholder_color", colorWithHEX(0xB7B7B7)));
    // The content is loaded once source and colours are set, and only then is the first element
    // selected.
    view->updateContent();
    view->setIndexOfSelectElement(0);
    return view;
}

QWidget* popUpLists() {
    // Static, because the views use these lists long after the function returns. Views built from
    // the same list share it, so a title added through one is also in the data of the others,
    // including those of the second build of the strip.
    static Tasks several({"Write the quarterly report for the board", "Review", "Other"});
    static Tasks one({"Only task"});
    return row({popUp(&several, true), popUp(&one, true), popUp(&several, false)});
}

QWidget* segmentedControls() {
    auto* two = sized(new ZKSegmentedController, 200, 24);
    two->setTitleForSegmentWithIndex("To Do", 0);
    two->setTitleForSegmentWithIndex("Done", 1);
    auto* three = sized(new ZKSegmentedController, 180, 24);
    // The count comes before the colours, because setting it rebuilds the segments and would undo
    // the background.
    three->setNumberOfSegments(3);
    three->setSelectSegmentIndex(1);
    three->setFontSize(11);
    for (ZKSegmentedController* control : {two, three}) {
        control->setBackColor(colorNamed("main_back_color", Qt::white));
        control->setBorderColor(colorNamed("details_fields_border_color", Qt::lightGray));
    }
    return row({two, three});
}

// The first flat button is fully coloured, while the second keeps the defaults for comparison.
QWidget* buttons() {
    auto* flat = sized(new ZKFlatButton, 120, 32);
    flat->setButtonTitle("Sign In");
    flat->setBackColor(colorNamed("app_green_color", colorWithHEX(0x62C6A6)));
    flat->setSelectedBackColor(colorWithHEX(0x0B8A71));
    flat->setTextColor(Qt::white);
    auto* plainFlat = sized(new ZKFlatButton, 120, 32);
    plainFlat->setButtonTitle("Defaults");
    auto* event = new ZKButton_event;
    event->setText("Options");
    auto* cell = sized(new ZKButtonCell, 32, 32);
    cell->setImage(disc(24, colorNamed("app_red_color", colorWithHEX(0xFD8F86))));
    auto* pressedCell = sized(new ZKButtonCell, 32, 32);
    pressedCell->setImage(disc(24, colorNamed("app_red_color", colorWithHEX(0xFD8F86))));
    // Holds the button in its pressed look without a mouse, beside the same button at rest.
    pressedCell->setDown(true);
    auto* raised = new YQButtonTextTopCell;
    raised->setText("Raised title");
    return row({flat, plainFlat, event, cell, pressedCell, raised});
}

// Supplies the segment colours from two lists matched by index: segment 2 has fill 0xB4E123 and
// border 0x9CCC00. The count comes from fills alone, so borders must be at least as long.
class Palette : public ZKColorSegmentControlDataSource {
  public:
    std::size_t numberOfSegmentsForSegmentControl(ZKColorSegmentControl*) override { return fills.size(); }
    QColor colorSegmentControlColorForSegmentAtIndex(ZKColorSegmentControl*, std::size_t i) override {
        return colorWithHEX(fills[i]);
    }
    QColor colorSegmentControlBorderColorForSegmentAtIndex(ZKColorSegmentControl*, std::size_t i) override {
        return colorWithHEX(borders[i]);
    }
    std::vector<std::uint32_t> fills{0xFF7677, 0xF2B32C, 0xB4E123, 0x6FBFFC, 0xB674D2};
    std::vector<std::uint32_t> borders{0xE15556, 0xDD9700, 0x9CCC00, 0x429DE3, 0x9D50BE};
};

QWidget* backViews() {
    // Static, since both segment controls read from it after this function has returned.
    static Palette palette;
    auto* back = sized(new GUBackView, 40, 40);
    auto* colour = sized(new ZKColorView, 40, 40);
    colour->setBackgroundColor(colorNamed("toolbar_spearator_color", QColor(211, 211, 211)));
    auto* picture = sized(new BackgroundView, 40, 40);
    picture->setImage(disc(8, colorWithHEX(0x499BF8)));
    auto* filled = sized(new ZKColorSegmentControl, 180, 28);
    filled->setDataSource(&palette);
    filled->setSelectedIndex(2);
    auto* stroked = sized(new ZKColorSegmentControl, 180, 28);
    stroked->setDataSource(&palette);
    // The two segment controls share the palette and differ in border type and selected index.
    stroked->setBorderType(1);
    stroked->setSelectedIndex(0);
    auto* slider = sized(new KTSliderCell, 140, 24);
    slider->setKnobImage(disc(18, colorNamed("app_green_color", colorWithHEX(0x62C6A6))));
    slider->setValue(40);
    return row({back, colour, picture, filled, stroked, slider});
}

// These are built at start-up, before main creates the QApplication, so they only store the
// functions; no widget may be made yet. The order here does not matter, as gallerySections sorts
// by title.
const GalleryRegistration registrations[] = {
    {"Attached window", attachedWindows},
    {"Back views and colour circles", backViews},
    {"Buttons", buttons},
    {"Pop-up list", popUpLists},
    {"Segmented control", segmentedControls},
    {"Two-ring progress", progressRings},
};

} // namespace
