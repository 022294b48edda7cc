/*
 * Shows the about rows as one scrolling column and keeps them in step with the application list,
 * the delegate and the look. ZKAboutRows decides the number, kind, height and action of the rows;
 * this class turns those answers into views and fills in the context for a click. Each such change
 * goes through reloadBanners(), which discards the views and builds new ones rather than updating
 * them. A row's clicked signal leads to selectRow(), which passes the action on to ZKAboutRows.
 */
#include "services/ui/ZKAboutWindowController.h"

#include "platform/desktop/Appearance.h"
#include "platform/desktop/Localized.h"
#include "platform/desktop/ZKColors.h"
#include "services/ZKAdvertisingAppsList.h"
#include "services/ui/NewsImage.h"
#include "services/ui/ZKAboutViews.h"

#include <QFile>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <cmath>

namespace {

constexpr int kWidth = 320;
// An icon file larger than this is not read.
constexpr qint64 kMaxIconBytes = 2 << 20;

} // namespace

ZKAboutWindowController::ZKAboutWindowController(Options options, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), options_(std::move(options)),
      scrollArea_(new QScrollArea(this)), column_(new QWidget), columnLayout_(new QVBoxLayout(column_)) {
    setWindowTitle(localized("About"));
    setAutoFillBackground(true);
    columnLayout_->setContentsMargins(0, 0, 0, 0);
    columnLayout_->setSpacing(0);
    scrollArea_->setFrameShape(QFrame::NoFrame);
    scrollArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scrollArea_->setWidgetResizable(true);
    // The scroll area takes ownership of the column, which was created without a parent.
    scrollArea_->setWidget(column_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scrollArea_);
    setFixedWidth(kWidth);

    // The notification centre is shared and can outlive the window: the guarded pointer turns a
    // late call into nothing, and the stored token lets the destructor remove the observer.
    QPointer<ZKAboutWindowController> self(this);
    listObserver_ = NotificationCenter::defaultCenter().addObserver(ZKAdvertisingAppsList::kDidUpdateNotification, nullptr, [self](const Notification&) {
        if (self) self->reloadBanners();
    });
    applyColors();
    // The rows take their colours when built: a change of look builds them again.
    connect(&Appearance::instance(), &Appearance::changed, this, [this] {
        applyColors();
        reloadBanners();
    });
    reloadBanners();
}

void ZKAboutWindowController::applyColors() {
    const QColor back = colorNamed("about_table_row_color", Qt::white);
    setPaletteColor(this, QPalette::Window, back);
    // The viewport has a palette of its own, so it is coloured along with the window.
    setPaletteColor(scrollArea_->viewport(), QPalette::Window, back);
}

ZKAboutWindowController::~ZKAboutWindowController() {
    NotificationCenter::defaultCenter().removeObserver(listObserver_);
}

void ZKAboutWindowController::setDelegate(ZKAboutWindowControllerDelegate* delegate) {
    delegate_ = delegate;
    // Row heights and the window's height depend on the delegate, so both are worked out again,
    // also when it is cleared.
    reloadBanners();
}

// A null list counts as no applications. makeRow() and iconOfApp() use the list unchecked and rely
// on application rows existing only within this count.
std::size_t ZKAboutWindowController::appsCount() const {
    return options_.apps ? options_.apps->appsCount() : 0;
}

void ZKAboutWindowController::reloadBanners() {
    // A reload may come from inside a row's own click: the old rows go once it has returned.
    while (QLayoutItem* item = columnLayout_->takeAt(0)) {
        if (QWidget* view = item->widget()) {
            view->hide();
            view->deleteLater();
        }
        delete item;
    }
    rows_.clear();
    const std::size_t count = ZKAboutRows::rowCount(appsCount());
    for (std::size_t row = 0; row < count; ++row) {
        ZKAboutBaseView* view = makeRow(row);
        // A hidden row keeps its place with no height.
        view->setFixedHeight(int(std::lround(ZKAboutRows::heightOfRow(row, delegate_))));
        view->setVisible(view->height() > 0);
        connect(view, &ZKAboutBaseView::clicked, this, &ZKAboutWindowController::selectRow);
        columnLayout_->addWidget(view);
        rows_.emplace_back(view);
    }
    // Takes up any spare height, so the rows stay together at the top.
    columnLayout_->addStretch();
    // The title bar is the window manager's: the window's own height is its content.
    setFixedHeight(int(std::lround(ZKAboutRows::fittedWindowHeight(appsCount(), delegate_, 0))));
}

// The new view has the column as parent, which owns it. Application rows leave the switch and are
// built below it, since they need the list entry.
ZKAboutBaseView* ZKAboutWindowController::makeRow(std::size_t row) {
    const QString title = localized(ZKAboutRows::titleOfRow(row).c_str());
    switch (ZKAboutRows::kindOfRow(row)) {
    case ZKAboutRows::Kind::Title:
        return new ZKAboutTitleView(options_.appName,
                                    QStringLiteral("%1: %2").arg(localized("Version"), options_.version),
                                    options_.copyright, column_);
    case ZKAboutRows::Kind::Action:
        return new ZKAboutActionView(int(row), aboutImage(ZKAboutRows::imageNameOfRow(row)), title, column_);
    case ZKAboutRows::Kind::Header:
        return new ZKAboutHeaderView(int(row), title, column_);
    case ZKAboutRows::Kind::FollowUs:
        return new ZKFollowUsView(int(row), column_);
    case ZKAboutRows::Kind::App:
        break;
    }
    const std::size_t index = ZKAboutRows::appIndexOfRow(row);
    const ZKAdvertisingApp& app = options_.apps->appAtIndex(index);
    return new ZKAboutAppView(int(row), iconOfApp(index), QString::fromStdString(app.title),
                              QString::fromStdString(app.appDescription), column_);
}

QImage ZKAboutWindowController::iconOfApp(std::size_t index) const {
    const auto path = options_.apps->appAtIndex(index).imagePath(options_.bannersFolder, devicePixelRatioF());
    if (!path) return {};
    QFile file(QString::fromStdString(*path));
    // The limit is 2 << 20 = 2,097,152 bytes, and the read is capped by it too, in case the file
    // grows after the size was taken. A missing path, a failed open or a larger file gives a null
    // image, and the row appears without an icon.
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxIconBytes) return {};
    return NewsImage::decodeData(file.read(kMaxIconBytes));
}

ZKAboutBaseView* ZKAboutWindowController::viewForRow(int row) const {
    // Also null if the view has been deleted, as rows_ holds guarded pointers.
    return row >= 0 && row < numberOfRows() ? rows_[std::size_t(row)].data() : nullptr;
}

void ZKAboutWindowController::selectRow(int row) {
    // The sign is tested before the cast, which would turn -1 into a huge index.
    if (row < 0 || row >= numberOfRows() || !ZKAboutRows::shouldSelectRow(std::size_t(row))) return;
    ZKAboutRows::Context context;
    context.rate = options_.rate;
    context.newsCenter = options_.newsCenter;
    context.appName = options_.appName.toStdString();
    context.appVersion = options_.version.toStdString();
    const ZKAdvertisingAppsList* apps = options_.apps;
    // The closure holds the list pointer rather than the window, and tests the index against the
    // count at the time of the call, so a list that has shrunk yields no URL.
    context.appStoreUrl = [apps](std::size_t index) -> std::optional<std::string> {
        if (!apps || index >= apps->appsCount()) return std::nullopt;
        return apps->appAtIndex(index).appStoreUrl();
    };
    ZKAboutRows::performRow(std::size_t(row), context);
}
