/*
 * Turns the content of one settings row into a widget: makeSettingsCell picks a builder by the
 * content's cellClass and marks the result with that class name and the row key. The builders set
 * the controls' state first and connect the signals afterwards, so building a row reports nothing.
 * What the user does then goes through a Reporter, which reaches the delegate's settingsLogic only
 * while the weakly held generation lives. The website field uses the same check but calls the
 * delegate itself, and the shortcut cell bypasses both and works on the user defaults directly.
 */
#include "app/ui/KTSettingsCells.h"

#include "controls/ElidedLabel.h"

#include "controls/KTComboBox.h"
#include "controls/KTComboBoxDelegate.h"
#include "platform/desktop/Localized.h"
#include "platform/desktop/PlainToolTip.h"
#include "platform/desktop/ZKColors.h"
#include "platform/foundation/AlertPort.h"
#include "platform/foundation/DesktopEntries.h"
#include "platform/foundation/Scheduler.h"
#include "platform/foundation/UserDefaults.h"
#include "preferences/KTSettingsValueParsing.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHash>
#include <QIcon>
#include <QKeyEvent>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <QToolButton>

namespace {

QString qs(const std::string& text) {
    return QString::fromStdString(text);
}

QColor textColor(bool enabled) {
    return enabled ? colorNamed("settings_text_color", colorWithHEX(0x262626))
                   : colorNamed("settings_disabled_text_color", colorWithHEX(0x9F9F9F));
}

// The icon its desktop entry names, through the icon theme, else the program file's own. Rows are
// rebuilt on every update, so each program's entries are read once.
QIcon applicationIcon(const std::string& program) {
    // The cache lasts as long as the process and stores whatever was found, so a changed desktop
    // entry shows only after a restart.
    static QHash<QString, QIcon> icons;
    const QString key = qs(program);
    if (const auto found = icons.constFind(key); found != icons.constEnd()) return *found;
    // getenv gives a null pointer when PATH is unset; the call below then gets an empty string
    // instead.
    const char* searchPath = std::getenv("PATH");
    const QString name =
        qs(DesktopEntries::iconForProgram(program, DesktopEntries::folders(), searchPath ? searchPath : ""));
    QIcon icon;
    // The name may be a file path or a theme icon name. A path that does not exist, or a name the
    // theme lacks, leaves the icon null, which sends it to the program file's own icon below.
    if (QFileInfo(name).isAbsolute()) {
        if (QFileInfo::exists(name)) icon = QIcon(name);
    } else if (!name.isEmpty() && QIcon::hasThemeIcon(name)) {
        icon = QIcon::fromTheme(name);
    }
    if (icon.isNull()) icon = QFileIconProvider().icon(QFileInfo(key));
    return icons.insert(key, icon).value();
}

QLabel* plainLabel(const std::string& text, QWidget* parent) {
    auto* label = new QLabel(qs(text), parent);
    // A QLabel guesses the format by default, so a title holding markup such as <b> would be
    // rendered as rich text instead of shown as typed.
    label->setTextFormat(Qt::PlainText);
    return label;
}

// Runs a report only while the rows it belongs to are the shown ones.
class Reporter {
  public:
    // The delegate is a bare pointer and the generation a weak one: the generation has to expire
    // before the delegate goes, since its expiry is the only thing that stops the calls.
    Reporter(KTSettingsCellDelegate& delegate, std::weak_ptr<char> generation)
        : delegate_(&delegate), generation_(std::move(generation)) {}
    template <typename F> void operator()(F report) const {
        // The lock is only a test and is released before the report runs, so a report may itself
        // cause a rebuild that drops the generation.
        if (generation_.lock()) report(delegate_->settingsLogic());
    }
    // For calls on the delegate itself rather than on its logic; null once the generation is gone,
    // so callers test it each time.
    KTSettingsCellDelegate* delegate() const { return generation_.lock() ? delegate_ : nullptr; }

  private:
    KTSettingsCellDelegate* delegate_;
    std::weak_ptr<char> generation_;
};

// A row of controls with the title at the left.
QHBoxLayout* rowLayout(QWidget* cell) {
    auto* layout = new QHBoxLayout(cell);
    layout->setContentsMargins(12, 0, 12, 0);
    return layout;
}

// A cell that fills itself with one named colour and draws the list borders of its cellType.
class ListCell : public QWidget {
  public:
    ListCell(std::int64_t cellType, QWidget* parent) : QWidget(parent), cellType_(cellType) {}

  protected:
    // In a cell 300 wide the side borders stand at x 10 and 289, and the separator fills 11 to 288
    // between them. The top and bottom borders run from 10 to 289, taking in both corners.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const QRect r = rect();
        painter.fillRect(r, colorNamed("settings_table_color", Qt::white));
        const QColor border = colorNamed("settings_table_border_color", colorWithHEX(0xB2B2B2));
        painter.fillRect(QRect(r.left() + 10, r.top(), 1, r.height()), border);
        painter.fillRect(QRect(r.right() - 10, r.top(), 1, r.height()), border);
        painter.fillRect(QRect(r.left() + 11, r.bottom(), r.width() - 22, 1),
                         colorNamed("settings_table_separator_color", colorWithHEX(0xF2F2F2)));
        // Type 0 closes the list at the top and type 2 at the bottom; other values get the sides
        // and the separator only. The bottom border lies on the separator's own row of pixels, so
        // it has to be painted after it.
        if (cellType_ == 0) painter.fillRect(QRect(r.left() + 10, r.top(), r.width() - 20, 1), border);
        if (cellType_ == 2) painter.fillRect(QRect(r.left() + 10, r.bottom(), r.width() - 20, 1), border);
    }

  private:
    std::int64_t cellType_;
};

// The text field of a block-list row, which tells the delegate when an edit ends or is cancelled
// and names the cell it sits in. While it is read-only, as blockItemCell makes it, it reports
// neither.
class WebsiteField : public QLineEdit {
  public:
    WebsiteField(const Reporter& report, QWidget* cell) : QLineEdit(cell), report_(report), cell_(cell) {}

  protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Escape && !isReadOnly()) {
            // Set before the delegate is told, because dropping the row can take the focus away,
            // and that would otherwise come back as a finished edit. Nothing resets it: a
            // cancelled field stays silent until its cell is made anew.
            cancelled_ = true;
            if (auto* d = report_.delegate()) d->blockItemCellViewDidCancelEditing(cell_);
            return;
        }
        QLineEdit::keyPressEvent(event);
    }
    void focusOutEvent(QFocusEvent* event) override {
        QLineEdit::focusOutEvent(event);
        // The field's own menu (Paste) takes the focus for a moment and gives it back.
        if (event->reason() != Qt::PopupFocusReason) endEditing();
    }

  public:
    // Return, connected in blockItemCell, and loss of focus both lead here. The text goes out as
    // typed, with no check or trimming.
    void endEditing() {
        if (isReadOnly() || cancelled_) return;
        if (auto* d = report_.delegate()) d->blockItemCellViewDidEndEditing(cell_, text().toStdString());
    }

  private:
    Reporter report_;
    // The cell is also the field's parent, so it outlives the field.
    QWidget* cell_;
    bool cancelled_ = false;
};

QWidget* checkBoxCell(const KTSettingsCellContent& c, const Reporter& report, QWidget* parent) {
    auto* cell = new QWidget(parent);
    auto* layout = rowLayout(cell);
    auto* box = new QCheckBox(cell);
    box->setChecked(c.checked);
    box->setEnabled(c.enabled);
    box->setObjectName("checkBox");
    auto* title = plainLabel(c.title, cell);
    setPaletteColor(title, QPalette::WindowText, textColor(c.enabled));
    layout->addWidget(box);
    layout->addWidget(title, 1);
    // The clicked signal comes from the user and not from setChecked, so showing a stored state
    // never reports it back. The identifier is copied into the handler because the content is only
    // borrowed while the cell is built.
    QObject::connect(box, &QCheckBox::clicked, cell, [report, id = c.identifier](bool checked) {
        report([&](auto& logic) { logic.checkBoxCellValueDidChangeTo(id, checked); });
    });
    return cell;
}

QWidget* sectionCell(const KTSettingsCellContent& c, const Reporter& report, QWidget* parent) {
    auto* cell = new QWidget(parent);
    auto* layout = rowLayout(cell);
    // Upper-casing is done on the QString, so letters beyond ASCII change too; a pass over the
    // UTF-8 bytes would miss them.
    auto* title = plainLabel(qs(c.title).toUpper().toStdString(), cell);
    setPaletteColor(title, QPalette::WindowText,
                    colorNamed("settings_separator_text_color", colorWithHEX(0x838383)));
    layout->addWidget(title, 1);
    if (c.showCheckbox) {
        auto* box = new QCheckBox(cell);
        box->setObjectName("checkBox");
        // Only state 1 shows a tick; every other value shows an empty box. A click reports 1 or 0.
        box->setChecked(c.checkboxState == 1);
        layout->addWidget(box);
        QObject::connect(box, &QCheckBox::clicked, cell, [report, id = c.identifier](bool checked) {
            report([&](auto& logic) { logic.sectionCellCheckboxStateChanged(id, checked ? 1 : 0); });
        });
    }
    return cell;
}

// The combo-box row: a list pick reports its index once; typing reports the number on the end of
// editing, or shows the previous value again when it is below the row's minimum.
class ComboBoxRow : public QWidget, private KTComboBoxDelegate {
  public:
    // Keeps its own copy of the content, since endEditing compares with the original text and may
    // restore it long after the caller's content is gone.
    ComboBoxRow(const KTSettingsCellContent& c, const Reporter& report, QWidget* parent)
        : QWidget(parent), content_(c), report_(report) {
        auto* layout = rowLayout(this);
        auto* title = plainLabel(c.title, this);
        setPaletteColor(title, QPalette::WindowText, textColor(true));
        layout->addWidget(title, 1);
        box_ = new KTComboBox(this);
        box_->setObjectName("comboBox");
        box_->setEditable(c.editable);
        // Without this, Return in an editable box would add the typed text to the list as a new
        // item.
        box_->setInsertPolicy(QComboBox::NoInsert);
        for (const std::string& item : c.items)
            box_->addItem(qs(item));
        // The shown item is the current one, so the box never takes its text for a new pick when
        // the list opening ends the line's editing.
        box_->setCurrentIndex(c.selectedIndex && *c.selectedIndex < c.items.size() ? int(*c.selectedIndex) : -1);
        // The content's text wins over the item's: a value typed earlier need not be among the
        // items, and then no item may be current at all.
        if (box_->currentText() != qs(c.text)) box_->setCurrentText(qs(c.text));
        box_->setMinimumWidth(150);
        box_->setDelegate(this);
        layout->addWidget(box_);
        QObject::connect(box_, qOverload<int>(&QComboBox::activated), this, [this](int index) {
            if (index < 0) return;
            // After a pick the line edit still ends its editing, which would report the same
            // choice again as a typed number. The flag makes endEditing skip that one call, and it
            // is set before the report because the report may rebuild the rows.
            selectDefaultValue_ = true;
            const std::string id = content_.identifier;
            report_(
                [&](auto& logic) { logic.settingsComboBoxRowDidSelectItemAtIndex(id, std::size_t(index)); });
        });
        // Only an editable box has a line edit; for the others lineEdit() is null and picks are
        // the only reports.
        if (box_->lineEdit())
            QObject::connect(box_->lineEdit(), &QLineEdit::editingFinished, this, [this] { endEditing(); });
    }
    // The box is a child widget, destroyed by the QWidget base after this class's part is gone, so
    // it must not keep a delegate pointer to it.
    ~ComboBoxRow() override { box_->setDelegate(nullptr); }

  private:
    void endEditing() {
        // The editing ended because of a list pick that has already been reported. The flag is
        // used up here, so the next typed value counts again.
        if (selectDefaultValue_) {
            selectDefaultValue_ = false;
            return;
        }
        // Leaving the box untouched ends nothing: it does not rebuild the rows under the user.
        if (box_->currentText() == qs(content_.text)) return;
        const std::string id = content_.identifier;
        const auto value = settingsComboBoxEnteredValue(box_->currentText().toStdString(), content_.minValue);
        // The number was refused: the old text returns, and if the row had a selected item, its
        // index is reported again as though picked. With no such index nothing is reported.
        if (!value) {
            box_->setCurrentText(qs(content_.text));
            if (content_.selectedIndex) {
                const std::size_t index = *content_.selectedIndex;
                report_([&](auto& logic) { logic.settingsComboBoxRowDidSelectItemAtIndex(id, index); });
            }
            return;
        }
        // The accepted number replaces what was typed, with the row's suffix added: 25 with a
        // suffix of " min" reads "25 min". The report carries the bare number.
        box_->setCurrentText(QString::number(*value) + qs(content_.valueSuffix));
        report_([&](auto& logic) { logic.settingsComoBoxRowDidEnteredValue(id, *value); });
    }
    void comboBoxBecomeFirstResponder(KTComboBox* box) override { box->openListAfter(0.3); }

    KTSettingsCellContent content_;
    Reporter report_;
    KTComboBox* box_ = nullptr;
    // True from a list pick until the editing it ends has been skipped.
    bool selectDefaultValue_ = false;
};

// Volume: a drag reports once it pauses for 0.1 s; the end buttons report at once.
QWidget* sliderCell(const KTSettingsCellContent& c, const Reporter& report, QWidget* parent) {
    auto* cell = new QWidget(parent);
    auto* layout = rowLayout(cell);
    auto* title = plainLabel(c.title, cell);
    setPaletteColor(title, QPalette::WindowText, textColor(c.enabled));
    auto* minButton = new QToolButton(cell);
    auto* slider = new QSlider(Qt::Horizontal, cell);
    auto* maxButton = new QToolButton(cell);
    minButton->setText(QStringLiteral("-"));
    maxButton->setText(QStringLiteral("+"));
    slider->setObjectName("slider");
    // QSlider holds whole numbers, so the value from 0 to 1 is kept in thousandths: 0.25 is shown
    // at 250 and reported as 250 / 1000.0 = 0.25. The conversion to int drops anything finer than
    // a thousandth.
    slider->setRange(0, 1000);
    slider->setValue(int(c.sliderValue * 1000));
    for (QWidget* w :
         {static_cast<QWidget*>(minButton), static_cast<QWidget*>(slider), static_cast<QWidget*>(maxButton)})
        w->setEnabled(c.enabled);
    layout->addWidget(title, 1);
    layout->addWidget(minButton);
    layout->addWidget(slider, 2);
    layout->addWidget(maxButton);
    // The timer belongs to the cell, so a report still waiting is dropped when the cell is
    // destroyed.
    auto* pause = new QTimer(cell);
    pause->setSingleShot(true);
    pause->setInterval(100);
    // Reads the slider when it runs, not when the drag began, so the last position is the one
    // reported.
    const auto send = [report, slider, id = c.identifier] {
        const double value = slider->value() / 1000.0;
        report([&](auto& logic) { logic.sliderCellValueChnaged(id, value); });
    };
    QObject::connect(pause, &QTimer::timeout, cell, send);
    // Starting a running timer begins its wait again: moves at 0, 60 and 120 ms give a single
    // report at 220 ms.
    QObject::connect(slider, &QSlider::valueChanged, cell, [pause] { pause->start(); });
    QObject::connect(minButton, &QToolButton::clicked, cell, [slider, pause, send] {
        slider->setValue(0);
        // Moving the slider has just started the timer through valueChanged. Stopping it leaves
        // only the direct report below, which is sent even when the slider was already at the end
        // and nothing changed.
        pause->stop();
        send();
    });
    QObject::connect(maxButton, &QToolButton::clicked, cell, [slider, pause, send] {
        slider->setValue(1000);
        pause->stop();
        send();
    });
    return cell;
}

// The chronometer's count: the arrows step it within 1 to 60 without reporting; Return brings it
// into that range and ends the edit, which reports.
class TickCountField : public QLineEdit {
  public:
    using QLineEdit::QLineEdit;

  protected:
    // The text is parsed at every key, so the arrows step from what is typed at that moment, even
    // if it was not yet committed.
    void keyPressEvent(QKeyEvent* event) override {
        const std::int64_t count = tickCountFromText(text().toStdString());
        switch (event->key()) {
        case Qt::Key_Up:
            // At 60 the step to 61 is clamped back to 60. setText does not emit editingFinished,
            // which is why stepping alone reports nothing.
            return setText(QString::number(clampTickCount(count + 1)));
        case Qt::Key_Down:
            return setText(QString::number(clampTickCount(count - 1)));
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // The cleaned count has to be in the field before the base class handles Return,
            // because that emits editingFinished and the handler reads the text.
            setText(QString::number(count));
            QLineEdit::keyPressEvent(event);
            return clearFocus();
        default:
            QLineEdit::keyPressEvent(event);
        }
    }
};

QWidget* timeIntervalCell(const KTSettingsCellContent& c, const Reporter& report, QWidget* parent) {
    auto* cell = new QWidget(parent);
    auto* layout = rowLayout(cell);
    auto* title = plainLabel(c.title, cell);
    auto* tickPer = plainLabel(localized("tick per").toStdString(), cell);
    for (QLabel* label : {title, tickPer})
        setPaletteColor(label, QPalette::WindowText, textColor(c.enabled));
    auto* field = new TickCountField(cell);
    field->setObjectName("numberField");
    field->setFixedWidth(40);
    // Rows are made again when the look or the row's state changes: the border colour is set once.
    const QColor border = colorNamed(c.enabled ? "settings_text_field_border_color"
                                               : "settings_text_field_disabled_border_color",
                                     colorWithHEX(c.enabled ? 0xCCCCCC : 0xD9D9D9));
    // QColor::name() gives the #rrggbb form a style sheet takes, so a grey of CC in each channel
    // becomes #cccccc.
    field->setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid %1; border-radius: 5px; "
                                        "background: palette(base); padding: 0 2px; }")
                             .arg(border.name()));
    auto* unit = new QComboBox(cell);
    unit->setObjectName("popUpBtn");
    // The order must follow KTTickInterval::Unit: the index is set from that unit below and cast
    // back to it when a change is reported.
    unit->addItems({localized("seconds_p"), localized("minutes_p")});
    const KTTickInterval shown = tickIntervalForSeconds(c.timeInterval);
    field->setText(QString::number(shown.count));
    unit->setCurrentIndex(shown.unit);
    field->setEnabled(c.enabled);
    unit->setEnabled(c.enabled);
    layout->addWidget(title, 1);
    layout->addWidget(tickPer);
    layout->addWidget(field);
    layout->addWidget(unit);
    // Shared by the count and the unit: whichever of them changes, both are read and joined into
    // one interval in seconds.
    const auto changed = [report, field, unit, id = c.identifier] {
        const std::int64_t count = tickCountFromText(field->text().toStdString());
        // Written back only when it differs, because setText moves the cursor to the end and
        // clears the undo history.
        if (field->text() != QString::number(count)) field->setText(QString::number(count));
        const double seconds = tickIntervalSeconds(count, KTTickInterval::Unit(unit->currentIndex()));
        report([&](auto& logic) { logic.timeIntervalCellViewDidChnageTimeInterval(id, seconds); });
    };
    QObject::connect(field, &QLineEdit::editingFinished, cell, changed);
    QObject::connect(unit, qOverload<int>(&QComboBox::activated), cell, changed);
    return cell;
}

// Reads the form shortcutCell writes: Ctrl+Alt+T is a keyCode of 84 and modifierFlags of 201326592
// (0x0C000000). A keyCode of 0 counts as no shortcut and gives an empty sequence.
QKeySequence storedShortcut(const std::string& key) {
    const Value stored = UserDefaults::standard().objectForKey(key);
    const int keyCode = int(stored["keyCode"].toInt64());
    const int modifiers = int(stored["modifierFlags"].toInt64());
    if (!keyCode) return {};
    return QKeySequence(QKeyCombination(Qt::KeyboardModifiers(modifiers), Qt::Key(keyCode)));
}

// Global shortcuts are grabbed on the whole desktop: a key without Ctrl, Alt or Super (other than a
// function key) would be taken from every program.
bool isGlobalShortcut(QKeyCombination combination) {
    // Qt numbers F1 to F35 in one unbroken run, so a range test covers them. F5 passes bare or
    // with Shift, while Shift+A is refused because Shift is not among the modifiers that count.
    const bool functionKey = combination.key() >= Qt::Key_F1 && combination.key() <= Qt::Key_F35;
    return functionKey ||
           (combination.keyboardModifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
}

// The two global shortcuts, stored in the binder's form under their user-defaults keys. A key the
// desktop cannot spare, or the other shortcut's, is refused with an alert and the stored one stays.
QWidget* shortcutCell(QWidget* parent) {
    // Takes no Reporter: the recorders read and write the user defaults themselves, and
    // settingsLogic is not told.
    auto* cell = new QWidget(parent);
    auto* layout = new QGridLayout(cell);
    layout->setContentsMargins(12, 4, 12, 4);
    const std::pair<const char*, const char*> rows[] = {{"Start timer", "startShortcut"},
                                                        {"Stop timer", "stopShortcut"}};
    int line = 0;
    for (const auto& [label, key] : rows) {
        auto* title = plainLabel(localized(label).toStdString(), cell);
        setPaletteColor(title, QPalette::WindowText, textColor(true));
        auto* recorder = new QKeySequenceEdit(cell);
        recorder->setObjectName(key);
        recorder->setKeySequence(storedShortcut(key));
        // The switch is read once while the cell is built, so a change to it shows here only when
        // the row is made again.
        recorder->setEnabled(UserDefaults::standard().boolForKey("customShortcutEnabled"));
        const std::string other = rows[line == 0 ? 1 : 0].second;
        QObject::connect(
            recorder, &QKeySequenceEdit::editingFinished, cell, [recorder, key = std::string(key), other] {
                const QKeySequence sequence = recorder->keySequence();
                // Clearing the recorder removes the stored shortcut. This has to come before
                // sequence[0], which needs at least one combination.
                if (sequence.isEmpty()) return UserDefaults::standard().removeObjectForKey(key);
                // A key sequence can hold up to four combinations; the first alone is checked and
                // stored.
                const QKeyCombination combination = sequence[0];
                // The other shortcut is read at this moment, not when the cell was built, so a
                // change just made in the other recorder counts.
                if (!isGlobalShortcut(combination) || storedShortcut(other) == QKeySequence(combination)) {
                    // Puts the stored shortcut back on show. Setting it from code does not emit
                    // editingFinished, so this handler does not run again.
                    recorder->setKeySequence(storedShortcut(key));
                    // After the recorder's own handling: the rows may be made again while the
                    // message waits.
                    return Scheduler::main().post([] {
                        showAlert(localized("Choose a shortcut with Ctrl, Alt or Super, or a function key, "
                                            "that the other shortcut does not use")
                                      .toStdString());
                    });
                }
                Value::Dictionary shortcut;
                // Key and modifiers are stored as two separate numbers, the pair storedShortcut
                // joins again.
                shortcut["keyCode"] = Value(std::int64_t(combination.key()));
                shortcut["modifierFlags"] = Value(std::int64_t(combination.keyboardModifiers().toInt()));
                UserDefaults::standard().setObjectForKey(Value(std::move(shortcut)), key);
            });
        layout->addWidget(title, line, 0);
        layout->addWidget(recorder, line++, 1);
    }
    return cell;
}

QWidget* authCell(const KTSettingsCellContent& c, const Reporter& report, QWidget* parent) {
    auto* cell = new QWidget(parent);
    auto* layout = rowLayout(cell);
    auto* login = new QPushButton(cell);
    login->setObjectName("loginButton");
    // A button reads "&" as its shortcut mark: doubled, an address shows as written.
    login->setText(c.loggedIn ? localized("Logout") + QStringLiteral(" ") +
                                    qs(c.loginEmail).replace(QLatin1Char('&'), QStringLiteral("&&"))
                              : localized("Login"));
    layout->addWidget(login);
    const std::pair<const char*, const char*> more[] = {{"Sign Up", "signup"},
                                                        {"Account Settings", "changepassword"}};
    // The action is "login" whether the button reads Login or Logout, so telling the two apart is
    // left to the logic.
    QObject::connect(login, &QPushButton::clicked, cell,
                     [report] { report([](auto& logic) { logic.authCellDoAction("login"); }); });
    for (const auto& [title, action] : more) {
        // Exactly one of the two passes. Logged out, signup gives true != false and is shown,
        // while changepassword gives false != false and is not; logged in, the results swap.
        const bool shown = (std::string(action) == "signup") != c.loggedIn;
        if (!shown) continue;
        auto* button = new QPushButton(localized(title), cell);
        button->setObjectName(action);
        layout->addWidget(button);
        QObject::connect(button, &QPushButton::clicked, cell, [report, action = std::string(action)] {
            report([&](auto& logic) { logic.authCellDoAction(action); });
        });
    }
    layout->addStretch(1);
    return cell;
}

QWidget* separatorCell(QWidget* parent) {
    auto* cell = new QWidget(parent);
    auto* layout = rowLayout(cell);
    auto* line = new QWidget(cell);
    line->setFixedHeight(1);
    // A plain child QWidget does not paint its palette's Window colour by itself; without this the
    // line would be invisible.
    line->setAutoFillBackground(true);
    setPaletteColor(line, QPalette::Window, colorNamed("settings_separator_color", colorWithHEX(0xCACACA)));
    layout->addWidget(line);
    return cell;
}

QWidget* addCell(const KTSettingsCellContent& c, const Reporter& report, QWidget* parent) {
    auto* cell = new QWidget(parent);
    auto* layout = rowLayout(cell);
    auto* button = new QToolButton(cell);
    button->setObjectName("addButton");
    button->setText(QStringLiteral("+"));
    button->setToolTip(plainToolTip(qs(c.title)));
    layout->addWidget(button);
    layout->addStretch(1);
    // The add type travels with the click and tells the logic which kind of entry to add, so this
    // row needs no identifier in its report.
    QObject::connect(button, &QToolButton::clicked, cell, [report, type = c.addType] {
        report([&](auto& logic) { logic.addWorkTypeCellViewDidPressAdd(type); });
    });
    return cell;
}

QWidget* helpCell(const KTSettingsCellContent& c, QWidget* parent) {
    auto* cell = new QWidget(parent);
    auto* layout = rowLayout(cell);
    auto* text = plainLabel(c.title, cell);
    // Help texts may run over several lines, so the height the label needs depends on the width it
    // is given.
    text->setWordWrap(true);
    setPaletteColor(text, QPalette::WindowText,
                    colorNamed("settings_help_text_color", colorWithHEX(0x696969)));
    layout->addWidget(text);
    return cell;
}

QWidget* workTypeCell(const KTSettingsCellContent& c, const Reporter& report, QWidget* parent) {
    auto* cell = new ListCell(c.cellType, parent);
    auto* layout = rowLayout(cell);
    // ListCell paints its side borders 10 pixels in, so a margin of 22 leaves 11 clear pixels
    // between the left border and the text.
    layout->setContentsMargins(22, 0, 22, 0);
    // A long name ends in "…" before the buttons rather than running under them.
    auto* name = new ElidedLabel(cell);
    name->setObjectName("workTypeName");
    name->setFullText(qs(c.title));
    setPaletteColor(name, QPalette::WindowText, textColor(true));
    layout->addWidget(name, 1);
    // An empty row stands for no entry: it shows its title but has nothing to edit or delete, so
    // the buttons are left out.
    if (!c.empty) {
        auto* edit = new QToolButton(cell);
        edit->setObjectName("editButton");
        edit->setText(QStringLiteral("✎"));
        edit->setToolTip(localized("Edit work type"));
        auto* remove = new QToolButton(cell);
        remove->setObjectName("deleteButton");
        remove->setText(QStringLiteral("×"));
        remove->setToolTip(localized("Delete work type"));
        layout->addWidget(edit);
        layout->addWidget(remove);
        QObject::connect(edit, &QToolButton::clicked, cell, [report, id = c.identifier] {
            report([&](auto& logic) { logic.workTypeCellViewDidPressEdit(id); });
        });
        QObject::connect(remove, &QToolButton::clicked, cell, [report, id = c.identifier] {
            report([&](auto& logic) { logic.workTypeCellViewDidPressDelete(id); });
        });
    }
    return cell;
}

QWidget* blockItemCell(const KTSettingsCellContent& c, const Reporter& report, QWidget* parent) {
    auto* cell = new ListCell(c.cellType, parent);
    auto* layout = rowLayout(cell);
    layout->setContentsMargins(22, 0, 22, 0);
    if (!c.iconPath.empty()) {
        auto* icon = new QLabel(cell);
        icon->setObjectName("applicationIcon");
        icon->setPixmap(applicationIcon(c.iconPath).pixmap(16, 16));
        layout->addWidget(icon);
    }
    // The cell is passed as the direct parent because websiteFieldOfCell searches only direct
    // children, and by the name set on the next line.
    auto* field = new WebsiteField(report, cell);
    field->setObjectName("websiteField");
    field->setText(qs(c.title));
    // An edit has to lift this first: a read-only field takes no typing, and its Return, Escape
    // and focus loss report nothing.
    field->setReadOnly(true);
    field->setFrame(false);
    // The row's own fill shows through, as on the work type rows.
    setPaletteColor(field, QPalette::Base, Qt::transparent);
    setPaletteColor(field, QPalette::Text, textColor(true));
    layout->addWidget(field, 1);
    if (!c.empty) {
        auto* remove = new QToolButton(cell);
        remove->setObjectName("deleteButton");
        remove->setText(QStringLiteral("×"));
        remove->setToolTip(localized("Delete"));
        layout->addWidget(remove);
        // The logic gets isApp along with the identifier, as applications and websites share this
        // cell.
        QObject::connect(remove, &QToolButton::clicked, cell, [report, id = c.identifier, isApp = c.isApp] {
            report([&](auto& logic) { logic.blockItemCellViewDidPressDelete(id, isApp); });
        });
    }
    QObject::connect(field, &QLineEdit::returnPressed, field, [field] { field->endEditing(); });
    return cell;
}

} // namespace

// Looks for the name blockItemCell gives its field, so the two must stay the same. A null cell is
// allowed and gives null.
QLineEdit* websiteFieldOfCell(QWidget* cell) {
    return cell ? cell->findChild<QLineEdit*>(QStringLiteral("websiteField"), Qt::FindDirectChildrenOnly)
                : nullptr;
}

// The parent owns the returned cell, and with a null parent the caller does. The delegate must
// stay valid for as long as the generation lives.
QWidget* makeSettingsCell(const KTSettingsCellContent& c, KTSettingsCellDelegate& delegate,
                          const std::weak_ptr<char>& generation, QWidget* parent) {
    // A local object is enough, since each handler and field that needs the Reporter keeps its own
    // copy.
    const Reporter report(delegate, generation);
    QWidget* cell = nullptr;
    // The class names are compared exactly, and a name matching none of them gives a blank widget
    // rather than null, so callers always get a cell.
    if (c.cellClass == "KTCheckBoxSettingsCell")
        cell = checkBoxCell(c, report, parent);
    else if (c.cellClass == "KTSettingsSectionCellView")
        cell = sectionCell(c, report, parent);
    else if (c.cellClass == "KTSettingsComboBoxRow")
        cell = new ComboBoxRow(c, report, parent);
    else if (c.cellClass == "KTSlliderCellView")
        cell = sliderCell(c, report, parent);
    else if (c.cellClass == "KTTimeIntervalCellView")
        cell = timeIntervalCell(c, report, parent);
    else if (c.cellClass == "KTSettingsShortcutCellView")
        cell = shortcutCell(parent);
    else if (c.cellClass == "KTAuthCellView")
        cell = authCell(c, report, parent);
    else if (c.cellClass == "KTSeparatorCellView")
        cell = separatorCell(parent);
    else if (c.cellClass == "KTAddWorkTypeCellView")
        cell = addCell(c, report, parent);
    else if (c.cellClass == "KTWorkTypeHelpCellView")
        cell = helpCell(c, parent);
    else if (c.cellClass == "KTWorkTypeCellView")
        cell = workTypeCell(c, report, parent);
    else if (c.cellClass == "KTBlockItemCellView")
        cell = blockItemCell(c, report, parent);
    else
        cell = new QWidget(parent);
    // Set in one place for every kind of cell, so a row can be found by its class name and matched
    // to its key through the identifier property.
    cell->setObjectName(qs(c.cellClass));
    cell->setProperty("identifier", qs(c.identifier));
    return cell;
}
