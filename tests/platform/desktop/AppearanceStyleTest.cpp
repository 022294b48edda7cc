#include "platform/desktop/Appearance.h"
#include "tests/controls/PixelCount.h"

#include <QCheckBox>
#include <QStyle>
#include <QStyleOptionButton>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// In the dark look an unticked check box was RGB 32,32,34 on 42,42,44 with an edge of the same:
// next to invisible. Its edge stands out from the back in either look.
TEST(AppearanceStyleTest, AnUntickedCheckBoxHasAVisibleEdgeInEitherLook) {
    for (const auto mode : {Appearance::Mode::Dark, Appearance::Mode::Light}) {
        SCOPED_TRACE(mode == Appearance::Mode::Dark ? "dark" : "light");
        Appearance::instance().setMode(mode);
        QWidget window;
        window.setAutoFillBackground(true);
        auto* box = new QCheckBox(QStringLiteral("Remember"), &window);
        box->move(10, 10);
        box->adjustSize();
        window.resize(box->width() + 20, box->height() + 20);
        const QImage drawn = window.grab().toImage();
        const QColor back = drawn.pixelColor(2, 2);
        EXPECT_EQ(back.lightness() < 128, mode == Appearance::Mode::Dark);

        QStyleOptionButton option;
        option.initFrom(box);
        const QRect indicator =
            box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box).translated(box->pos());
        // The middle of each side of the box.
        const QPoint centre = indicator.center();
        for (const QPoint edge :
             {QPoint(indicator.left(), centre.y()), QPoint(indicator.right(), centre.y()),
              QPoint(centre.x(), indicator.top()), QPoint(centre.x(), indicator.bottom())})
            EXPECT_GE(contrastRatio(drawn.pixelColor(edge), back), mode == Appearance::Mode::Dark ? 3.0 : 1.5)
                << "at " << edge.x() << "," << edge.y();
    }
    Appearance::instance().setMode(Appearance::Mode::Light);
}

} // namespace
