#include "app/ui/KTSettingsViewController.h"

#include "app/ui/KTAccountScreens.h"
#include "app/ui/KTWorkTypeSettingsWindowController.h"
#include "app/ui/ZKNavigationController.h"
#include "platform/desktop/Appearance.h"
#include "platform/desktop/Localized.h"
#include "platform/desktop/ZKColors.h"
#include "platform/foundation/AlertPort.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Scheduler.h"
#include "platform/foundation/UserDefaults.h"
#include "preferences/DesktopEntryApps.h"
#include "sync/ZKTreeItemNetworkStorage.h"

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTimer>
#include <QVBoxLayout>
#include <cstdlib>

namespace {

QColor settingsBoxColor() {
    return colorNamed("settings_box_color", colorWithHEX(0xEFEFEF));
}

// Runs `released` once, after the last mouse button is up and the release has been delivered.
class ReleaseWatch : public QObject {
  public:
    ReleaseWatch(QObject* owner, std::function<void()> released)
        : QObject(owner), released_(std::move(released)) {
        QApplication::instance()->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonRelease && QGuiApplication::mouseButtons() == Qt::NoButton) {
            QApplication::instance()->removeEventFilter(this);
            QTimer::singleShot(0, parent(), released_);
            deleteLater();
        }
        return false;
    }

  private:
    std::function<void()> released_;
};

// The cells of a column of rows, in row order.
QList<QWidget*> cellsOf(const QWidget* column) {
    return column ? column->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly) : QList<QWidget*>();
}

} // namespace

// Where the keyboard is among the rows: the cell (by its class and key, and how many such cells
// come before it), the focused widget among the cell's own (-1: the cell) and its class, and
// whether the focus is still on its way there, as when the edit a Tab leaves made the rows again.
struct KTSettingsViewController::FocusPlace {
    QString cellClass;
    QVariant identifier;
    int sameBefore = 0;
    int child = -1;
    const QMetaObject* widgetClass = nullptr;
    bool arriving = false;

    bool isRow(const QWidget* cell) const {
        return cell->objectName() == cellClass && cell->property("identifier") == identifier;
    }
};

QWidget* KTSettingsViewController::rowsFocus() const {
    QWidget* column = scrollArea_ ? scrollArea_->widget() : nullptr;
    // The window's own: kept while another window (a box's open list, another program) is active.
    QWidget* focus = column ? column->window()->focusWidget() : nullptr;
    return focus && column->isAncestorOf(focus) ? focus : nullptr;
}

std::optional<KTSettingsViewController::FocusPlace> KTSettingsViewController::focusPlace() const {
    QWidget* focus = rowsFocus();
    if (!focus) return std::nullopt;
    QWidget* column = scrollArea_->widget();
    QWidget* focusedCell = focus;
    while (focusedCell->parentWidget() != column)
        focusedCell = focusedCell->parentWidget();
    FocusPlace place{focusedCell->objectName(), focusedCell->property("identifier")};
    for (QWidget* cell : cellsOf(column)) {
        if (cell == focusedCell) break;
        if (place.isRow(cell)) ++place.sameBefore;
    }
    place.child = int(focusedCell->findChildren<QWidget*>().indexOf(focus));
    place.widgetClass = focus->metaObject();
    place.arriving = focus != focusArrived_ || focus == arrivingAtPress_;
    return place;
}

void KTSettingsViewController::restoreFocus(const FocusPlace& place) {
    int same = 0;
    for (QWidget* cell : cellsOf(scrollArea_->widget())) {
        if (!place.isRow(cell) || same++ < place.sameBefore) continue;
        const QList<QWidget*> children = cell->findChildren<QWidget*>();
        if (place.child >= children.size()) return;
        QWidget* target = place.child < 0 ? cell : children[place.child];
        if (target->metaObject() != place.widgetClass || !target->isEnabled()) return;
        // A focus on its way arrives as the Tab that sent it (a box then opens its list); one that
        // had arrived comes back as to a window coming back, and opens nothing again.
        target->setFocus(place.arriving ? Qt::TabFocusReason : Qt::ActiveWindowFocusReason);
        return;
    }
}

KTSettingsViewController::KTSettingsViewController(KTSettingsScreenServices& services)
    : services_(services),
      logic_({*AlertPort::shared(), Scheduler::main(), services.sounds(), *this, *this, *this}) {
    logic_.setView(this);
    logic_.setDataSource(this);
    // Posted by the account subsystem on whatever thread logged in or out: the update runs on the
    // main thread, and only while this screen lives.
    std::weak_ptr<char> alive = alive_;
    sessionObserver_ = NotificationCenter::defaultCenter().addObserver(
        ZKTreeItemNetworkStorage::kUserSessionStatusDidUpdateNotification, nullptr, [this, alive](const auto&) {
            Scheduler::main().post([this, alive] {
                if (alive.lock()) update();
            });
        });
}

KTSettingsViewController::~KTSettingsViewController() {
    NotificationCenter::defaultCenter().removeObserver(sessionObserver_);
    alive_.reset();
    logic_.setView(nullptr);
    generation_.reset();
}

void KTSettingsViewController::update() {
    logic_.update();
}

QWidget* KTSettingsViewController::loadView() {
    auto* screen = new QWidget;
    screen->setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(screen);
    segments_ = new QTabBar(screen);
    // A tab reads "&" as its shortcut mark: doubled, it shows as itself.
    for (const char* title : {"General", "Intervals", "Notifications & Sounds", "Blocking"})
        segments_->addTab(localized(title).replace(QLatin1Char('&'), QStringLiteral("&&")));
    segments_->setExpanding(true);
    layout->addWidget(segments_);
    scrollArea_ = new QScrollArea(screen);
    scrollArea_->setWidgetResizable(true);
    scrollArea_->setFrameShape(QFrame::Box);
    layout->addWidget(scrollArea_, 1);
    // A tab takes no focus: the value being typed ends first, while its row still reports.
    const auto choose = [this](int index) {
        if (QWidget* focused = view_->focusWidget()) focused->clearFocus();
        logic_.didSelectSegment(index);
    };
    QObject::connect(segments_, &QTabBar::tabBarClicked, screen, [choose](int index) {
        if (index >= 0) choose(index);
    });
    // The arrow keys and the wheel choose a tab without a click.
    QObject::connect(segments_, &QTabBar::currentChanged, screen, [this, choose](int index) {
        if (index >= 0 && index != logic_.section()) choose(index);
    });
    QObject::connect(qApp, &QApplication::focusChanged, screen,
                     [this](QWidget*, QWidget* now) { focusArrived_ = now; });
    // The rows take their named colours when made: a new look rebuilds them.
    QObject::connect(&Appearance::instance(), &Appearance::changed, screen, [this] {
        applyColors();
        reloadTable();
    });
    view_ = screen;
    applyColors();
    return screen;
}

void KTSettingsViewController::applyColors() {
    setPaletteColor(view_, QPalette::Window, colorNamed("settings_back_color", colorWithHEX(0xF9F9F9)));
    setPaletteColor(scrollArea_, QPalette::Window, settingsBoxColor());
}

void KTSettingsViewController::reloadTable() {
    view();
    // A press that takes the keyboard from a field being typed ends its edit, and so updates the
    // rows, before the pressed button has its click: the rows are made again once it has.
    if (QGuiApplication::mouseButtons() != Qt::NoButton) {
        if (!releaseWatch_)
            releaseWatch_ = new ReleaseWatch(view_, [this] { update(); });
        // The press gave the keyboard to another row as it ended the edit: by the release that
        // focus has arrived, yet the rows made then must still receive it as the click gave it.
        if (QWidget* focus = rowsFocus(); focus != focusArrived_) arrivingAtPress_ = focus;
        return;
    }
    // The rows shown so far fall silent now and go once their signals have returned.
    generation_ = std::make_shared<char>();
    editingCellView_ = nullptr;
    const int scrolled = scrollArea_->verticalScrollBar()->value();
    const std::optional<FocusPlace> focused = focusPlace();
    arrivingAtPress_ = nullptr;
    if (QWidget* old = scrollArea_->takeWidget()) {
        old->hide();
        old->deleteLater();
    }
    auto* column = new QWidget;
    column->setAutoFillBackground(true);
    setPaletteColor(column, QPalette::Window, settingsBoxColor());
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 6, 0, 6);
    layout->setSpacing(0);
    for (const auto& row : logic_.rowsContainer().rows()) {
        const KTSettingsCellContent content = logic_.content(row);
        QWidget* cell = makeSettingsCell(content, *this, generation_, column);
        cell->setFixedHeight(int(row.height()) + 2);
        layout->addWidget(cell);
        if (content.isEditingRow) editingCellView_ = cell;
    }
    layout->addStretch(1);
    if (segments_ && segments_->currentIndex() != logic_.section() && logic_.section() >= 0 &&
        logic_.section() < segments_->count())
        segments_->setCurrentIndex(int(logic_.section()));
    scrollArea_->setWidget(column);
    // The keyboard went with the old rows: it comes back to its place in the new ones.
    if (focused) restoreFocus(*focused);
    // The scroll range follows once the new column is laid out.
    QPointer<QScrollBar> bar = scrollArea_->verticalScrollBar();
    QTimer::singleShot(0, bar, [bar, scrolled] {
        if (bar) bar->setValue(scrolled);
    });
}

QWidget* KTSettingsViewController::cellForKey(const std::string& key) const {
    if (!scrollArea_) return nullptr;
    for (QWidget* cell : cellsOf(scrollArea_->widget()))
        if (cell->property("identifier").toString().toStdString() == key) return cell;
    return nullptr;
}

std::optional<std::string> KTSettingsViewController::editingText() const {
    QLineEdit* field = websiteFieldOfCell(editingCellView_);
    if (!field) return std::nullopt;
    return field->text().toStdString();
}

void KTSettingsViewController::resumeEditing(const std::optional<std::string>& text) {
    QLineEdit* field = websiteFieldOfCell(editingCellView_);
    if (!field) return;
    field->setReadOnly(false);
    field->setPlaceholderText(QStringLiteral("website.com"));
    if (text) field->setText(QString::fromStdString(*text));
    field->end(false);
    if (QWidget* window = field->window()) {
        window->raise();
        window->activateWindow();
    }
    field->setFocus(Qt::OtherFocusReason);
}

void KTSettingsViewController::resignEditing() {
    QLineEdit* field = websiteFieldOfCell(editingCellView_);
    if (field && field->hasFocus()) field->clearFocus();
}

void KTSettingsViewController::blockItemCellViewDidEndEditing(QWidget* cell, const std::string& text) {
    logic_.blockItemCellViewDidEndEditing(cell && cell == editingCellView_, text);
}

void KTSettingsViewController::blockItemCellViewDidCancelEditing(QWidget*) {
    logic_.blockItemCellViewDidCancelEditing();
}

void KTSettingsViewController::chooseApplications(std::function<void(std::vector<std::string>)> completion) {
    auto* panel = new QFileDialog(view_, localized("Select apps you want to add to the block list"),
                                  QStringLiteral("/usr/share/applications"), QStringLiteral("*.desktop"));
    panel->setAttribute(Qt::WA_DeleteOnClose);
    panel->setFileMode(QFileDialog::ExistingFiles);
    panel->setLabelText(QFileDialog::Accept, localized("Select"));
    QObject::connect(panel, &QFileDialog::filesSelected, panel, [completion](const QStringList& files) {
        std::vector<std::string> chosen;
        for (const QString& file : files)
            chosen.push_back(file.toStdString());
        const char* path = std::getenv("PATH");
        const DesktopEntryChoice choice = resolveChosenApplications(chosen, path ? path : "");
        completion(choice.paths);
        if (choice.unresolved.empty()) return;
        std::string names;
        for (const std::string& name : choice.unresolved)
            names += (names.empty() ? "" : ", ") + name;
        // Once the panel has finished with its choice: it goes when it closes.
        Scheduler::main().post([names] {
            showAlertWithTitle(
                Bundle::main().localizedString("These apps could not be added to the block list"), names);
        });
    });
    panel->open();
}

void KTSettingsViewController::pushAccountScreen(const std::string& className) {
    ZKNavigationController* stack = navigationControler();
    if (!stack) return;
    if (auto screen = makeAccountScreen(className, *this, UserDefaults::standard()))
        stack->pushViewController(screen, true);
}
