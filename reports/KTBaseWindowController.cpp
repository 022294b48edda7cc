/*
 * Places a window the first time it is shown. showEvent works out the frame's margins,
 * openingGeometry takes them off the screen's free area, and fittedSpan then fits width and height
 * independently.
 */
#include "reports/KTBaseWindowController.h"

#include <QScreen>
#include <algorithm>

namespace {

// One side of the opening geometry: the length within [minimum, room], centred in the room.
std::pair<int, int> fittedSpan(int preferred, int minimum, int areaStart, int room) {
    // The minimum wins over the room. Preferred 900, minimum 600: a room of 800 gives 800, while a
    // room of 500 gives 600, and the negative slack counts as 0, so the span begins at areaStart.
    const int length = std::max(minimum, std::min(preferred, room));
    return {areaStart + std::max(0, (room - length) / 2), length};
}

} // namespace

KTBaseWindowController::KTBaseWindowController(KTBaseWindowControllerDataSource& dataSource, QWidget* parent)
    : QWidget(parent, Qt::Window), dataSource_(dataSource) {}

QRect KTBaseWindowController::openingGeometry(QSize preferred, QSize minimum, QMargins frame, const QRect& area) {
    const QRect room = area.marginsRemoved(frame);
    const auto [x, width] = fittedSpan(preferred.width(), minimum.width(), room.x(), room.width());
    const auto [y, height] = fittedSpan(preferred.height(), minimum.height(), room.y(), room.height());
    return QRect(x, y, width, height);
}

void KTBaseWindowController::showEvent(QShowEvent* event) {
    // A widget embedded in another is not placed, and opened_ stays false for it.
    if (!opened_ && isWindow()) {
        opened_ = true;
        const QRect inside = geometry(), outside = frameGeometry();
        const QMargins known(inside.left() - outside.left(), inside.top() - outside.top(),
                             outside.right() - inside.right(), outside.bottom() - inside.bottom());
        const QMargins frame = known.isNull() ? kFrameAllowance : known;
        setGeometry(openingGeometry(size(), minimumSize(), frame, screen()->availableGeometry()));
    }
    QWidget::showEvent(event);
}
