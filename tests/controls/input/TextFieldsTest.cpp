/*
 * Checks text fields by the rectangles they compute, the pixels they paint and the delegate calls
 * they make. The rectangle functions are tested as plain arithmetic, while the fields and the
 * secure field's back view are rendered into images whose pixels are read. The plain and secure
 * fields share the check for centred text, but the box is expected from the plain field and the
 * back view, not from the secure field.
 */
#include "controls/HVTextField.h"
#include "controls/HVTextFieldProtocol.h"
#include "controls/ZKSecureTextField.h"
#include "controls/ZKSecureTextFieldBackView.h"
#include "controls/ZKSecureTextFieldCell.h"
#include "controls/ZKTextField.h"
#include "controls/ZKTextFieldCell.h"
#include "tests/controls/input/InputTestSupport.h"

#include <QFocusEvent>
#include <QFontInfo>
#include <gtest/gtest.h>

namespace {

TEST(ZKTextFieldCells, TextRectangles) {
    struct Case {
        const char* name;
        QRectF rect;
        double cellHeight;
        // Both lifts are the expected y of the result, frame offset included. The plain values fit
        // half the spare height plus one, cut to a whole number: (30 - 17) / 2 + 1 = 7.5 gives 7,
        // and a frame at y 4 gives 11. The secure values fit half the spare height uncut: 6.5, and
        // 10.5 with the offset.
        double plainLift;
        double secureLift;
    };
    const std::vector<Case> cases = {
        {"30 pt field, 17 pt cell", {0, 0, 200, 30}, 17, 7, 6.5},
        {"31 pt field", {0, 0, 200, 31}, 17, 8, 7},
        // The plain cell truncates towards zero: -1.5 becomes -1, not -2.
        {"cell taller than the field", {0, 0, 200, 20}, 25, -1, -2.5},
        {"offset frame", {10, 4, 100, 30}, 17, 11, 10.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QRectF plain = ZKTextFieldCell::newRectForRect(c.rect, c.cellHeight);
        // The text is inset by 5 on each side, hence 10 off the width. The height stays that of
        // the frame; only the top edge moves.
        EXPECT_EQ(plain, QRectF(c.rect.x() + 5, c.plainLift, c.rect.width() - 10, c.rect.height()));
        const QRectF secure = ZKSecureTextFieldCell::editingRectForFrame(c.rect, c.cellHeight);
        EXPECT_EQ(secure, QRectF(c.rect.x() + 5, c.secureLift, c.rect.width() - 10, c.rect.height()));
    }
}

// Rows inside the box's border that hold pixels darker than `threshold`: where the text's ink lies.
std::pair<int, int> inkRows(const QImage& image, int threshold) {
    // Both stay -1 when no pixel is dark enough, which callers can use to detect an empty field.
    // Otherwise they are the first and last inked rows, both inclusive.
    int first = -1, last = -1;
    for (int y = 2; y < image.height() - 2; ++y)
        for (int x = 8; x < image.width() - 8; ++x)
            if (qGray(image.pixel(x, y)) < threshold) {
                if (first < 0) first = y;
                last = y;
            }
    return {first, last};
}

TEST(ZKTextField, TextSitsCentredInTheBox) {
    ZKTextField plain;
    ZKSecureTextField secure;
    // The cast gives both list elements the same pointer type, without which the list's type could
    // not be deduced.
    for (ZKTextField* field : {&plain, static_cast<ZKTextField*>(&secure)}) {
        SCOPED_TRACE(field->metaObject()->className());
        field->resize(200, 30);
        field->setText(QStringLiteral("Hxgy"));
        // The threshold of 160 lies below the light grey of 170, so only darker ink counts as
        // text.
        const auto [top, bottom] = inkRows(renderWidget(*field), 160);
        ASSERT_GE(top, 0);
        // In a field 30 high, the middle of the ink may lie between rows 12.5 and 17.5.
        EXPECT_NEAR((top + bottom) / 2.0, 15, 2.5);
    }
}

TEST(ZKTextField, PlaceholderKeepsItsTextAndFollowsTheFontSize) {
    ZKTextField field;
    field.resize(200, 40);
    field.setPlaceholderString(QStringLiteral("E-mail"));
    // Passing no string leaves the earlier placeholder in place; it does not clear it.
    field.setPlaceholderString(std::nullopt);
    EXPECT_EQ(field.placeholderString(), QStringLiteral("E-mail"));

    // Light grey ink only: the placeholder.
    const auto placeholderHeight = [&] {
        // The threshold is 200 here, because the placeholder's grey of 170 would be missed at the
        // 160 used for typed text.
        const auto [top, bottom] = inkRows(renderWidget(field), 200);
        return bottom - top;
    };
    const int small = placeholderHeight();
    field.setFontSize(22);
    // QFontInfo reports the font actually in use, which can differ from the one requested.
    EXPECT_EQ(QFontInfo(field.font()).pixelSize(), 22);
    EXPECT_GT(placeholderHeight(), small + 3);
    const QImage image = renderWidget(field);
    bool sawLightGrey = false;
    for (int x = 0; x < image.width(); ++x)
        sawLightGrey = sawLightGrey || image.pixelColor(x, 20) == QColor(170, 170, 170);
    EXPECT_TRUE(sawLightGrey) << "placeholder in light grey";
}

TEST(ZKTextField, BoxBorderAndFill) {
    ZKTextField field;
    field.resize(120, 30);
    EXPECT_EQ(renderWidget(field).pixelColor(0, 15), QColor(170, 170, 170)) << "light grey border";
    EXPECT_EQ(renderWidget(field).pixelColor(60, 3), QColor(Qt::white));

    field.setBorderColor(Qt::red);
    EXPECT_EQ(renderWidget(field).pixelColor(0, 15), QColor(Qt::red)) << "at the next redraw";

    // Not editable only clears the fill; the text can still be typed.
    field.setEditable(false);
    EXPECT_NE(renderWidget(field).pixelColor(60, 3), QColor(Qt::white));
    EXPECT_FALSE(field.isReadOnly());
}

TEST(ZKSecureTextField, HidesItsTextAndDrawsNoBox) {
    ZKSecureTextField field;
    field.resize(120, 30);
    EXPECT_EQ(field.echoMode(), QLineEdit::Password);
    ZKSecureTextFieldBackView back;
    back.resize(120, 30);
    // The same border pixel is read from the field and from the back view: the light grey has to
    // be missing in the first and present in the second.
    EXPECT_NE(renderWidget(field).pixelColor(0, 15), QColor(170, 170, 170));
    EXPECT_EQ(renderWidget(back).pixelColor(0, 15), QColor(170, 170, 170));
    back.setBorderColor(Qt::blue);
    back.setBackgroundColor(Qt::green);
    EXPECT_EQ(renderWidget(back).pixelColor(0, 15), QColor(Qt::blue));
    EXPECT_EQ(renderWidget(back).pixelColor(60, 15), QColor(Qt::green));
}

class FocusRecorder : public HVTextFieldProtocol {
  public:
    // The doubled "d" in the name has to match the interface, or the override does not compile.
    void textFielddDidBecomeFirstResponder(HVTextField* field) override { focused.push_back(field); }
    std::vector<HVTextField*> focused;
};

TEST(HVTextField, TellsItsDelegateOfTheFocus) {
    HVTextField field;
    QFocusEvent focusIn(QEvent::FocusIn, Qt::TabFocusReason);
    // With no delegate set, the focus event has to pass without a call through a null pointer.
    QApplication::sendEvent(&field, &focusIn); // no delegate: silent

    FocusRecorder recorder;
    field.setDelegate(&recorder);
    QApplication::sendEvent(&field, &focusIn);
    EXPECT_EQ(recorder.focused, std::vector<HVTextField*>{&field});
    // The recorder is destroyed before the field, so it is detached while both still exist.
    field.setDelegate(nullptr);
}

} // namespace
