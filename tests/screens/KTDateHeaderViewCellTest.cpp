/*
 * Checks that a date header turns a time stamp into a long date title, lets a plain title replace
 * it, and paints its own background.
 */
#include "screens/KTDateHeaderViewCell.h"

#include "platform/desktop/ZKColors.h"
#include "platform/foundation/Calendar.h"
#include "tests/support/PinnedCalendar.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

TEST(KTDateHeaderViewCellTest, ShowsTheFullDateWithoutTimeOnItsOwnBack) {
    PinnedCalendar pinned("Europe/Berlin", 2, "en_US");
    const double evening = Calendar::current()->parse("2024-04-10 23:30", "yyyy-MM-dd HH:mm").value();
    KTDateHeaderViewCell cell;
    cell.setDate(evening);
    EXPECT_EQ(cell.sectionTitle().toStdString(), "Wednesday, April 10, 2024");
    // A title set directly takes the place of the one made from the date.
    cell.setSectionTitle(QStringLiteral("Other"));
    EXPECT_EQ(cell.sectionTitle().toStdString(), "Other");

    QImage image(200, 24, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QPainter painter(&image);
    cell.paint(painter, image.rect());
    painter.end();
    // The sample point lies close to the top right corner, to read the background rather than the
    // text.
    EXPECT_EQ(image.pixelColor(190, 2), colorNamed("date_header_back_color", Qt::red));
}

} // namespace
