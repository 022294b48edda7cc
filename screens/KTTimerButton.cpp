/*
 * Draws a countdown, a picture and a ring from values it pulls out of a data source, and hands
 * presses inside the ring to a delegate. The constructor builds the three child widgets with
 * placeholder content, which stays until a data source is set. From then on a half-second repeat,
 * an appearance change and a mouse press all run the same updateContent, so the values take one
 * path to the screen. Neither the data source nor the delegate is owned.
 */
#include "screens/KTTimerButton.h"

#include "controls/YUpGeometry.h"
#include "platform/desktop/Appearance.h"
#include "platform/desktop/ZKColors.h"
#include "platform/desktop/ZKFonts.h"
#include "screens/KTRoundedProgressView.h"
#include "screens/TimerScreenImages.h"
#include "screens/logic/KTTimerPresentation.h"

#include <QFontDatabase>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <cmath>
#include <string_view>

namespace {

// The thin face when installed, else the light one.
QFont countdownFont() {
    const bool thin = QFontDatabase::families().contains(QStringLiteral("HelveticaNeue-Thin"));
    return namedFont(thin ? QStringLiteral("HelveticaNeue-Thin") : QStringLiteral("HelveticaNeue-Light"), 55);
}

QColor backTimerColor() {
    return colorNamed("back_timer_color", lightGrayColor());
}

} // namespace

KTTimerButton::KTTimerButton(const QRectF& frame, QWidget* parent)
    : QWidget(parent), label_(new QLabel(this)), imageView_(new QLabel(this)),
      progressView_(new KTRoundedProgressView(QRectF(0, 0, frame.width(), frame.height()), this)) {
    setGeometry(frame.toRect());
    const double w = frame.width();
    const double h = frame.height();

    // The frames here are y up: with h at 240 the label spans 48 to 168 above the bottom edge.
    label_->setGeometry(YUpGeometry::toQt(QRectF(0, 0.2 * h, w, 0.5 * h), h).toRect());
    label_->setTextFormat(Qt::PlainText);
    label_->setAlignment(Qt::AlignCenter);
    label_->setText(QStringLiteral("00:00"));
    label_->setFont(countdownFont());
    label_->setAutoFillBackground(true);
    setPaletteColor(label_, QPalette::Window, colorNamed("main_back_color", Qt::white));

    // trunc puts the left edge on a whole pixel: a width of 241 gives 104.5, so 104.
    imageView_->setGeometry(
        YUpGeometry::toQt(QRectF(std::trunc((w - 32) * 0.5), 0.16 * h, 32, 35), h).toRect());
    imageView_->setAlignment(Qt::AlignCenter);
    setImage("Play");

    progressView_->setProgressLineWidth(4);
    progressView_->setBackgroundLineWidth(4);
    progressView_->setProgressLineColor(applicationRed());
    progressView_->setBackgroundLineColor(backTimerColor());
    progressView_->setProgress(0.5, true);

    timer_ = Scheduler::main().repeat(0.5, alive_, [this] { updateContent(); });
    connect(&Appearance::instance(), &Appearance::changed, this, [this] {
        imageName_ = ""; // drawn again in the new colours
        updateContent();
    });
}

KTTimerButton::~KTTimerButton() {
    timer_.cancel();
}

void KTTimerButton::setDataSource(KTTimerButtonDataSource* dataSource) {
    dataSource_ = dataSource;
    updateContent();
}

int KTTimerButton::state() {
    return dataSource_ ? dataSource_->timerState(this) : KTTimerPresentation::NoTimer;
}

int KTTimerButton::style() {
    return dataSource_ ? dataSource_->timerStyle(this) : KTTimerPresentation::Work;
}

// Only the pointer is kept, so the name must outlive its use here; a string literal does.
void KTTimerButton::setImage(const char* name) {
    imageName_ = name;
    imageView_->setPixmap(QPixmap::fromImage(timerScreenImage(name)));
}

void KTTimerButton::updateContent() {
    if (!dataSource_) return;
    const std::uint64_t left = dataSource_->timerCurrentValue(this);
    label_->setText(QString::fromStdString(KTTimerPresentation::countdownText(left)));

    const int currentStyle = style();
    const QColor colour = currentStyle == KTTimerPresentation::Break ? applicationGreen() : applicationRed();
    setPaletteColor(label_, QPalette::WindowText, colour);
    setPaletteColor(label_, QPalette::Window, colorNamed("main_back_color", Qt::white));
    progressView_->setProgressLineColor(colour);
    progressView_->setBackgroundLineColor(backTimerColor());
    // Redrawn only when it changes: the ticks repeat it twice a second.
    const char* image = KTTimerPresentation::imageName(currentStyle, state());
    // Compares the characters, not the addresses, so equal names held at different addresses cause
    // no redraw.
    if (std::string_view(image) != imageName_) setImage(image);

    // A data source without a timer may answer 0 for both values, as KTTimerViewController does,
    // so progressFor has to cope with a zero length.
    const std::uint64_t length = dataSource_->timerMaxValue(this);
    progressView_->setProgress(KTTimerPresentation::progressFor(left, length), true);
}

void KTTimerButton::mousePressEvent(QMouseEvent* event) {
    QWidget::mousePressEvent(event);
    const QPointF point = event->position();
    // Measured from the widget's centre: in a 240 by 240 button a press at (150, 160) is 50 away.
    // A press exactly on the radius does not count. The delegate acts first, so the refresh shows
    // the result.
    const double d = std::hypot(point.x() - width() * 0.5, point.y() - height() * 0.5);
    if (progressView_->radius() > d && delegate_) delegate_->timerButtonDidPressed(this);
    updateContent();
}
