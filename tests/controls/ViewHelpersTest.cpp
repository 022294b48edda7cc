/*
 * Checks helpers that treat plain Qt widgets as views measured from the bottom left: frame
 * conversion, path closing, searches through the widget tree, focus, pinned subviews and objects
 * built by class name. The cases build small real widgets, call a helper and compare the state Qt
 * reports, so a QApplication must exist before they run. The searches, the logging and the focus
 * checks share one small hierarchy, built afresh for each test. Logged lines are read through a
 * message handler that is installed only while a row is checked.
 */
#include "controls/ViewHelpers.h"

#include "controls/NibBuilders.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>

namespace {

// The y-up value is the parent's height minus the Qt top minus the child's height: 100 - 60 - 20 =
// 20. The centre follows from it: 10 + 25 = 35 and 20 + 10 = 30. A setter keeps the other y-up
// values, so a new height has to move the Qt top.
TEST(ViewFrame, SingleValuesAreYUpInTheParentAndKeepTheOthers) {
    QWidget parent;
    parent.resize(200, 100);
    QWidget child(&parent);
    child.setGeometry(10, 60, 50, 20); // y-up: 10, 20, 50 x 20
    EXPECT_EQ(ViewFrame::frame(&child), QRectF(10, 20, 50, 20));
    EXPECT_EQ(ViewFrame::center(&child), QPointF(35, 30));

    const struct {
        const char* name;
        std::function<void(QWidget*)> change;
        QRectF yUp;
        QRect qt;
    } cases[] = {
        {"x", [](QWidget* v) { ViewFrame::setX(v, 30); }, {30, 20, 50, 20}, {30, 60, 50, 20}},
        {"y", [](QWidget* v) { ViewFrame::setY(v, 0); }, {10, 0, 50, 20}, {10, 80, 50, 20}},
        {"width", [](QWidget* v) { ViewFrame::setWidth(v, 70); }, {10, 20, 70, 20}, {10, 60, 70, 20}},
        // The bottom edge stays; the top moves up.
        {"height", [](QWidget* v) { ViewFrame::setHeight(v, 40); }, {10, 20, 50, 40}, {10, 40, 50, 40}},
        {"size",
         [](QWidget* v) {
             // The y-up bottom stays at 20, so the new Qt top is 100 - 20 - 5 = 75.
             ViewFrame::setSize(v, {5, 5});
         },
         {10, 20, 5, 5},
         {10, 75, 5, 5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        child.setGeometry(10, 60, 50, 20);
        c.change(&child);
        EXPECT_EQ(ViewFrame::frame(&child), c.yUp);
        EXPECT_EQ(child.geometry(), c.qt);
    }
}

TEST(BezierPath, AnOpenLastSubpathIsClosedOnce) {
    using K = BezierElement::Kind;
    // No elements give no path at all rather than an empty one, so a caller has to test the result
    // before using it.
    EXPECT_FALSE(newCGPathRef({}));

    const auto open = newCGPathRef({{K::MoveTo, {{0, 0}}}, {K::LineTo, {{10, 0}}}, {K::LineTo, {{10, 10}}}});
    ASSERT_TRUE(open);
    ASSERT_EQ(open->elementCount(), 4); // the close adds the line back to the start
    EXPECT_EQ(QPointF(open->elementAt(3)), QPointF(0, 0));

    const auto closed = newCGPathRef(
        {{K::MoveTo, {{0, 0}}}, {K::LineTo, {{10, 0}}}, {K::LineTo, {{10, 10}}}, {K::Close, {}}});
    ASSERT_TRUE(closed);
    EXPECT_EQ(closed->elementCount(), 4);

    const auto curve = newCGPathRef({{K::MoveTo, {{0, 0}}}, {K::CurveTo, {{0, 5}, {5, 10}, {10, 10}}}});
    ASSERT_TRUE(curve);
    EXPECT_EQ(curve->currentPosition(), QPointF(0, 0)); // closed back to the start
}

TEST(ControlHelpers, ButtonTitleColourAndComboBoxList) {
    QPushButton button(QStringLiteral("Start"));
    setTextColor(&button, QColor(0xFD, 0x8F, 0x86));
    EXPECT_EQ(button.palette().color(QPalette::ButtonText), QColor(0xFD, 0x8F, 0x86));

    QComboBox combo;
    combo.addItems({QStringLiteral("a"), QStringLiteral("b")});
    combo.show();
    EXPECT_FALSE(isExpanded(&combo));
    setExpanded(&combo, true);
    EXPECT_TRUE(isExpanded(&combo));
    setExpanded(&combo, false);
    EXPECT_FALSE(isExpanded(&combo));
    EXPECT_GE(userSpaceScaleFactor(), 1.0);
}

// A frame that holds labels and a line edit, for the searches: window(box(label, edit), label).
struct Hierarchy {
    // The layout makes the box the parent of both widgets, so the box deletes them and the two
    // pointers own nothing. The box is declared after the window and is destroyed before it, which
    // takes it out of the window's children; in the other order the window would delete a member.
    Hierarchy() {
        new QVBoxLayout(&box);
        box.layout()->addWidget(first);
        box.layout()->addWidget(edit);
        new QLabel(&window); // second label, after the box
    }
    QWidget window;
    QFrame box{&window};
    QLabel* first = new QLabel;
    QLineEdit* edit = new QLineEdit;
};

TEST(ViewHierarchy, SearchesRunDepthFirstFromTheViewItself) {
    Hierarchy h;
    EXPECT_EQ(rootView(&h.window), nullptr);
    EXPECT_EQ(rootView(h.edit), &h.window);
    EXPECT_EQ(rootView(&h.box), &h.window);

    // Part of a class name is enough, in matching case. The starting view is tested too, which is
    // why the box finds itself below.
    EXPECT_EQ(subviewWithClassName(&h.window, "Line"), h.edit);
    EXPECT_EQ(subviewWithClassName(&h.box, "QFrame"), &h.box);
    EXPECT_EQ(subviewWithClassName(&h.window, "Slider"), nullptr);
    EXPECT_TRUE(isObjectClassContainString(h.edit, "Edit"));
    EXPECT_FALSE(isObjectClassContainString(h.edit, "edit"));

    // A label is a QFrame: the box comes first, then its label, then the window's own label.
    const QList<QFrame*> frames = subviewsWithClass<QFrame>(&h.window);
    ASSERT_EQ(frames.size(), 3);
    EXPECT_EQ(frames[0], &h.box);
    EXPECT_EQ(frames[1], h.first);
    EXPECT_EQ(subviewWithClass<QLabel>(&h.window), h.first);
    EXPECT_EQ(subviewWithClass<QSpinBox>(&h.window), nullptr);

    // The class name is compared, not the inheritance: the box is a QWidget as well, but its name
    // is QFrame, so the search goes on up to the window.
    EXPECT_EQ(superViewWithClassName(h.edit, "QWidget"), &h.window);
    EXPECT_EQ(superViewWithClassName(h.edit, "QFrame"), &h.box);
    EXPECT_EQ(superViewWithClassName(h.edit, "QLineEdit"), nullptr); // ancestors only
}

// The lines Qt's message handler receives while it lives.
struct CapturedMessages {
    // The handler is a plain function pointer, so its lambda can capture nothing and the lines
    // live in a static list. That list outlasts each object and is cleared here, or a row would
    // also see the lines of the row before.
    CapturedMessages() {
        lines().clear();
        previous = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext&, const QString& text) { lines().append(text); });
    }
    ~CapturedMessages() { qInstallMessageHandler(previous); }
    static QStringList& lines() {
        static QStringList captured;
        return captured;
    }
    QtMessageHandler previous;
};

TEST(ViewHierarchy, EveryViewOfTheSubtreeIsLoggedByClassDepthFirst) {
    Hierarchy h;
    const struct {
        const char* name;
        QWidget* view;
        const char* lines;
    } rows[] = {
        {"window", &h.window, "QWidget QFrame QLabel QLineEdit QLabel"},
        {"box", &h.box, "QFrame QLabel QLineEdit"},
        {"leaf", h.first, "QLabel"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        CapturedMessages messages;
        logAllSubviews(row.view);
        EXPECT_EQ(messages.lines().join(' ').toStdString(), row.lines);
    }
}

TEST(ViewHierarchy, TheFirstResponderIsTheWindowsFocusWidgetOrWhatItEditsThrough) {
    Hierarchy h;
    // A field that edits through its own line edit, as a text field through its field editor.
    auto* field = new QWidget(&h.window);
    auto* fieldEditor = new QLineEdit(field);
    field->setFocusProxy(fieldEditor);
    h.window.show();
    // A widget gets the keyboard focus only in the active window, so the window is shown and
    // activated before the first setFocus().
    QApplication::setActiveWindow(&h.window);

    h.edit->setFocus();
    EXPECT_TRUE(isFirstResponder(h.edit));
    EXPECT_FALSE(isFirstResponder(&h.box));
    EXPECT_EQ(findFirstResponder(&h.window), h.edit);
    EXPECT_EQ(findFirstResponder(field), nullptr);

    field->setFocus();
    // The focus proxy has passed the focus on to the inner line edit. The strict check therefore
    // rejects the field, while the wider one follows the proxy and accepts both.
    EXPECT_FALSE(isFirstResponder(field));
    EXPECT_TRUE(isFirstResponderNew(field));
    EXPECT_TRUE(isFirstResponderNew(fieldEditor));
    EXPECT_FALSE(isFirstResponderNew(h.edit));
}

TEST(ViewHierarchy, BackgroundRemovalAndPinnedSubviews) {
    QWidget view;
    setBackgroundColor(&view, std::nullopt);
    EXPECT_FALSE(view.autoFillBackground());
    setBackgroundColor(&view, QColor(0x12, 0x34, 0x56));
    EXPECT_TRUE(view.autoFillBackground());
    EXPECT_EQ(view.palette().color(QPalette::Window), QColor(0x12, 0x34, 0x56));

    view.resize(200, 300);
    std::vector<QWidget*> stacked;
    // The tops add up from the heights above: 0, then 20, then 20 + 30 = 50. Each widget takes the
    // full width of 200, with no margins or gaps.
    for (const int height : {20, 30, 40}) {
        stacked.push_back(new QWidget);
        stacked.back()->setFixedHeight(height);
        addSubview(&view, stacked.back(), SubviewAlignment::FitToWidth);
    }
    auto* loose = new QWidget;
    loose->setGeometry(5, 6, 7, 8);
    addSubview(&view, loose, SubviewAlignment::None);
    // The view is never shown, so its layout has to be applied by hand before geometries are read.
    view.layout()->activate();
    EXPECT_EQ(stacked[0]->geometry(), QRect(0, 0, 200, 20));
    EXPECT_EQ(stacked[1]->geometry(), QRect(0, 20, 200, 30));
    EXPECT_EQ(stacked[2]->geometry(), QRect(0, 50, 200, 40));
    EXPECT_EQ(loose->geometry(), QRect(5, 6, 7, 8));
    EXPECT_EQ(loose->parentWidget(), &view);

    const QPointer<QWidget> gone = stacked[0];
    removeAllSubViews(&view);
    EXPECT_TRUE(view.findChildren<QWidget*>().isEmpty());
    // The children leave the view at once, but their deletion can wait for a DeferredDelete event.
    // No event loop runs here, so the test delivers those events itself before it looks at the
    // pointer.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(gone.isNull());

    QWidget container;
    container.resize(120, 80);
    auto* content = new QWidget;
    addSubview(&container, content, SubviewAlignment::FitToSize);
    container.layout()->activate();
    EXPECT_EQ(content->geometry(), QRect(0, 0, 120, 80));
}

TEST(NibBuilders, LoadingKeepsTheFirstObjectOfTheClassAndDropsTheRest) {
    QObject owner;
    QObject* handedOwner = nullptr;
    // Registered under the class name that loadFromNib<QLabel>() looks for. A plain QObject comes
    // before the two labels, so the loader has to pass over an object of another class and then
    // stop at the first match.
    NibBuilders::registerBuilder(QStringLiteral("QLabel"), [&](QObject* o) {
        handedOwner = o;
        NibBuilders::Objects objects;
        objects.push_back(std::make_unique<QObject>());
        objects.push_back(std::make_unique<QLabel>(QStringLiteral("first")));
        objects.push_back(std::make_unique<QLabel>(QStringLiteral("second")));
        return objects;
    });
    NibBuilders::registerBuilder(QStringLiteral("QLineEdit"), [](QObject*) {
        NibBuilders::Objects objects;
        objects.push_back(std::make_unique<QLabel>());
        return objects;
    });

    const auto label = NibBuilders::loadFromNib<QLabel>();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), QStringLiteral("first"));
    EXPECT_EQ(handedOwner, nullptr);
    // The class asked for may be a base class: a QLabel is a QWidget, so the same builder serves
    // this request. The owner given here reaches the builder, where loadFromNib() handed it null.
    EXPECT_NE(NibBuilders::loadWithNibNamed<QWidget>(QStringLiteral("QLabel"), &owner), nullptr);
    EXPECT_EQ(handedOwner, &owner);

    EXPECT_EQ(NibBuilders::loadFromNib<QLineEdit>(), nullptr); // the nib holds no line edit
    EXPECT_EQ(NibBuilders::loadFromNib<QSpinBox>(), nullptr);  // no such nib
    EXPECT_EQ(NibBuilders::loadWithNibNamed<QLabel>(QString(), &owner), nullptr);
}

} // namespace
