/*
 * Shows tags as tokens under an entry field and offers a list of names while the entry is edited.
 * Focus changes and keys of the entry, and clicks anywhere in the application while the list is
 * open, become calls to logic_, which answers through the private View methods that fill, show or
 * hide the list. A token's delete button just reports its name to the delegate; the tokens change
 * when setTags() is called.
 */
#include "screens/HVTagsControl.h"

#include "controls/HVTextField.h"
#include "controls/ViewHelpers.h"
#include "platform/desktop/Appearance.h"
#include "platform/desktop/ZKColors.h"
#include "screens/logic/details/HVTagsControlDelegate.h"
#include "screens/logic/details/HVTagsLayout.h"

#include <QApplication>
#include <QEnterEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <cmath>

namespace {

constexpr int kEntryHeight = 24;
constexpr int kListRowHeight = 22;
constexpr int kListRows = 4;
// The delete button's mark, square.
constexpr int kDeleteImageSize = 10;

QFont tagFont() {
    QFont font;
    font.setPixelSize(14);
    return font;
}

QColor tagTextColor() {
    return colorNamed("tag_text_color", QColor(0x88, 0x88, 0x88));
}

// One "#name" token; its delete button shows while the pointer is over it.
class HVTagView : public QWidget {
  public:
    HVTagView(const QString& name, int maxWidth, std::function<void()> remove, QWidget* parent)
        : QWidget(parent) {
        const QString text = QStringLiteral("#") + name;
        // The text width plus 20 pixels, capped at maxWidth: a text 45.6 wide gives 45 + 20 = 65,
        // or 60 in a control 60 wide.
        const int width =
            std::min(maxWidth, int(std::floor(QFontMetricsF(tagFont()).horizontalAdvance(text))) + 20);
        resize(width, int(HVTagsLayout::kTokenHeight));
        // The text is centred left of the delete button, which shows over the token's right end.
        auto* label = new QLabel(this);
        label->setTextFormat(Qt::PlainText);
        label->setFont(tagFont());
        label->setAlignment(Qt::AlignCenter);
        label->setGeometry(int(std::floor(10 - kDeleteImageSize)), 0, width - 10, height());
        // Uncapped, the limit is the text width plus 6, so the ellipsis appears only on a token
        // cut to maxWidth.
        label->setText(QFontMetrics(tagFont()).elidedText(text, Qt::ElideRight, label->width() - 4));
        setPaletteColor(label, QPalette::WindowText, tagTextColor());
        deleteBtn_ = new QToolButton(this);
        // Drawn on the token's own back, so in the token's text colour in either look.
        setPaletteColor(deleteBtn_, QPalette::ButtonText, tagTextColor());
        deleteBtn_->setText(QStringLiteral("×"));
        deleteBtn_->setAutoRaise(true);
        const int button = kDeleteImageSize + 2;
        // QRect::right() is one less than the real edge, hence the + 1. In a token 65 wide the
        // label ends at 55, so the button runs from 51 to 63, and from 5 to 17 downwards.
        deleteBtn_->setGeometry(label->geometry().right() + 1 - 4, int(std::floor(11 - button / 2.0)), button,
                                button);
        deleteBtn_->hide();
        QObject::connect(deleteBtn_, &QToolButton::clicked, this, std::move(remove));
    }
    QToolButton* deleteButton() const { return deleteBtn_; }

  protected:
    void enterEvent(QEnterEvent*) override { deleteBtn_->show(); }
    void leaveEvent(QEvent*) override { deleteBtn_->hide(); }
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(colorNamed("tag_border_color", QColor(0xd5, 0xd5, 0xd5)));
        painter.setBrush(colorNamed("tag_back_color", QColor(0xef, 0xef, 0xef)));
        // Half a pixel in, the one-pixel outline falls on whole pixels and isn't cut off at the
        // widget's edge.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    }

  private:
    QToolButton* deleteBtn_;
};

} // namespace

// Watches clicks anywhere in the application while the list is open.
class HVTagsControl::ClickWatcher : public QObject {
  public:
    explicit ClickWatcher(HVTagsControl& control) : control_(control) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // A press is delivered to the QWindow before it reaches a widget; only the widget's
        // delivery counts, which also makes the cast of `watched` valid.
        if (!isMouseButtonDown(event->type()) || !watched->isWidgetType()) return false;
        return control_.applicationClick(static_cast<QWidget*>(watched),
                                         static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
    }

  private:
    HVTagsControl& control_;
};

HVTagsControl::HVTagsControl(QWidget* parent)
    : QWidget(parent), textField_(new HVTextField(this)), clickWatcher_(std::make_unique<ClickWatcher>(*this)) {
    textField_->setFrame(false);
    // The control draws the entry's box in its own colour in either look.
    setPaletteColor(textField_, QPalette::Base, Qt::transparent);
    QFont font(QStringLiteral("Helvetica Neue"));
    font.setPixelSize(14);
    textField_->setFont(font);
    textField_->setAttribute(Qt::WA_MacShowFocusRect, false);
    // The filter sees the field's focus and key events before the field does, so eventFilter() can
    // take keys away from it.
    textField_->installEventFilter(this);
    connect(textField_, &QLineEdit::textEdited, this, [this](const QString& text) {
        // A tag name is one line, even pasted.
        QString oneLine = text;
        oneLine.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\t'), QLatin1Char(' '));
        // setText() doesn't emit textEdited, so this slot isn't entered again. It does move the
        // cursor to the end, so text without such characters is left alone.
        if (oneLine != text) textField_->setText(oneLine);
        // Told last, so that entryText() already gives the cleaned line.
        logic_.entryTextDidChange();
    });
    layoutTokens();
    // The tokens take their named colours when made.
    connect(&Appearance::instance(), &Appearance::changed, this, [this] { layoutTokens(); });
}

HVTagsControl::~HVTagsControl() {
    qApp->removeEventFilter(clickWatcher_.get());
    // The list is a child of the window, not of this control, so it must be deleted here. If the
    // window destroyed it first, the QPointer is null and this does nothing.
    delete list_;
}

void HVTagsControl::setEnable(bool enable) {
    textField_->setEnabled(enable);
    textField_->setReadOnly(!enable);
}

void HVTagsControl::setTags(std::vector<std::string> tags) {
    tags_ = std::move(tags);
    layoutTokens();
}

QWidget* HVTagsControl::tokenView(std::size_t index) const {
    return index < tokens_.size() ? tokens_[index] : nullptr;
}

// Makes every token anew from tags_. All widths have to be known before HVTagsLayout can place any
// of them, so the tokens are created in one pass and moved in a second.
void HVTagsControl::layoutTokens() {
    for (QWidget* token : tokens_)
        token->deleteLater();
    tokens_.clear();
    std::vector<double> widths;
    for (const auto& name : tags_) {
        // The callback keeps its own copy of the name: the delegate may call setTags() in answer,
        // which replaces tags_ while the call is still running.
        const std::string removed = name;
        auto* token = new HVTagView(QString::fromStdString(name), width(), [this, removed] {
            // The new tags replace this token later (deleteLater), not inside its own click.
            if (delegate_) delegate_->tagsControlRemoveTag(removed);
        }, this);
        tokens_.push_back(token);
        widths.push_back(token->width());
    }
    const HVTagsLayout layout = HVTagsLayout::layout(width(), widths);
    for (std::size_t i = 0; i < tokens_.size(); ++i) {
        tokens_[i]->move(int(layout.tokens[i].x), int(layout.tokens[i].y));
        // A child created under a parent that is already visible stays hidden until shown.
        tokens_[i]->show();
    }
    // Only stored: the control doesn't resize itself, so whoever lays it out has to read
    // controlHeight() again after new tags or a new width.
    controlHeight_ = layout.controlHeight;
}

void HVTagsControl::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    textField_->setGeometry(4, 4, width() - 10, 20);
    // Moving the old tokens wouldn't do, as each was capped and elided for the previous width.
    layoutTokens();
    if (list_) placeList();
}

void HVTagsControl::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath box;
    // The pen is 1.5 wide and centred on the path, so an inset of 0.75 keeps the whole line inside
    // the entry's box.
    box.addRoundedRect(QRectF(0.75, 0.75, width() - 1.5, kEntryHeight - 1.5), 4, 4);
    painter.fillPath(box, colorNamed("main_back_color", Qt::white));
    painter.setPen(QPen(borderColor_.isValid() ? borderColor_ : QColor(Qt::lightGray), 1.5));
    painter.drawPath(box);
}

void HVTagsControl::setTagFieldBorderColor(const QColor& color) {
    borderColor_ = color;
    update();
}

void HVTagsControl::makeFirstResponder() {
    textField_->setFocus(Qt::OtherFocusReason);
}

void HVTagsControl::finishEditing() {
    if (!editing_) return;
    // Cleared before the calls below, so an endEditing() made from within them returns at once and
    // editing ends just once.
    editing_ = false;
    logic_.entryDidEndEditing();
    if (onEndEditing) onEndEditing();
}

// ---- The list ------------------------------------------------------------------------------------

void HVTagsControl::showTagsList() {
    if (!list_) {
        // As a child of the top window the list can reach below this control without being clipped
        // by it.
        list_ = new QListWidget(window());
        // Taking the focus would send the entry a FocusOut and so end the editing the list serves.
        list_->setFocusPolicy(Qt::NoFocus);
        list_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        list_->setStyleSheet(QStringLiteral("QListWidget { border: 1px solid #b3b3b3; border-radius: 4px; }"));
    }
    reloadTagsList();
    list_->show();
    list_->raise();
    // Repeated calls don't add up: installing the same filter object again replaces its earlier
    // entry.
    qApp->installEventFilter(clickWatcher_.get());
}

void HVTagsControl::hideTagsList() {
    qApp->removeEventFilter(clickWatcher_.get());
    // Deleted later because the call may come from within an event of the list. The pointer is
    // cleared at once, so reloadTagsList() and applicationClick() already treat it as gone.
    if (list_) list_->deleteLater();
    list_ = nullptr;
}

void HVTagsControl::reloadTagsList() {
    if (!list_) return;
    list_->clear();
    for (const auto& name : logic_.tagsToAdd()) {
        auto* item = new QListWidgetItem(QString::fromStdString(name), list_);
        // The height must agree with placeList(), which multiplies the rows by the same constant.
        item->setSizeHint(QSize(0, kListRowHeight));
    }
    if (const auto row = logic_.selectedRow()) {
        list_->setCurrentRow(int(*row));
        list_->scrollToItem(list_->item(int(*row)));
    }
    placeList();
}

void HVTagsControl::placeList() {
    const int rows = int(std::min<std::size_t>(logic_.tagsToAdd().size(), kListRows));
    // The list's geometry is in window coordinates. It starts at 22, overlapping the lower 2
    // pixels of the 24-pixel entry box.
    const QPoint origin = mapTo(window(), QPoint(0, 22));
    // The extra 2 pixels are for the border lines: 2 names give 2 * 22 + 2 = 46, 6 names stop at 4
    // rows and 90 with the rest scrolled, and no names give 0.
    list_->setGeometry(origin.x(), origin.y(), width(), rows * kListRowHeight + (rows ? 2 : 0));
}

std::string HVTagsControl::entryText() const {
    return textField_->text().toStdString();
}

void HVTagsControl::clearEntry() {
    textField_->clear();
}

void HVTagsControl::endEditing() {
    // Giving up the focus is not enough: a hidden window reports no focus change.
    textField_->clearFocus();
    // If clearFocus() did deliver a FocusOut, editing_ is already false and this call does
    // nothing.
    finishEditing();
}

void HVTagsControl::moveNextResponder() {
    if (onMoveNextResponder) onMoveNextResponder();
}

// ---- Keys and clicks -----------------------------------------------------------------------------

bool HVTagsControl::entryKey(QKeyEvent* key) {
    using Command = HVTagsControlLogic::Command;
    Command command = Command::Other;
    switch (key->key()) {
    case Qt::Key_Down: command = Command::MoveDown; break;
    case Qt::Key_Up: command = Command::MoveUp; break;
    case Qt::Key_Escape: command = Command::Cancel; break;
    case Qt::Key_Tab: command = Command::InsertTab; break;
    case Qt::Key_Backtab: command = Command::InsertBacktab; break;
    case Qt::Key_Return:
    case Qt::Key_Enter: command = Command::InsertNewline; break;
    // Any other key goes straight to the field, without asking the logic.
    default: return false;
    }
    // True means the logic used the key, and the field must not see it.
    if (logic_.doCommand(command)) return true;
    if (command == Command::InsertTab) {
        // The field's own Tab handling: its editing ends.
        finishEditing();
        // Consumed, so Qt doesn't move the focus on its own. A Backtab the logic declines isn't,
        // and takes Qt's usual path.
        return true;
    }
    return false;
}

bool HVTagsControl::eventFilter(QObject* watched, QEvent* event) {
    if (watched == textField_) {
        switch (event->type()) {
        case QEvent::FocusIn:
            if (!editing_) {
                // Set before the logic is told, so isEditing() already answers true during that
                // call.
                editing_ = true;
                logic_.entryDidBecomeFirstResponder();
                if (onStartEditing) onStartEditing();
            }
            break;
        case QEvent::FocusOut:
            finishEditing();
            break;
        case QEvent::KeyPress:
            return entryKey(static_cast<QKeyEvent*>(event));
        default:
            break;
        }
        return QWidget::eventFilter(watched, event);
    }
    return QWidget::eventFilter(watched, event);
}

bool HVTagsControl::applicationClick(QWidget* target, QPoint global) {
    if (!list_) return false;
    // Positions alone could also match a press in another window lying over this one.
    const bool here = target->window() == window();
    const QRect listFrame(list_->mapToGlobal(QPoint(0, 0)), list_->size());
    if (here && listFrame.contains(global)) {
        const QPoint inList = list_->viewport()->mapFromGlobal(global);
        // The row is worked out before the call and list_ isn't used after it, since the logic may
        // close the list in between.
        if (QListWidgetItem* item = list_->itemAt(inList)) logic_.listRowClicked(std::size_t(list_->row(item)));
        return true; // the list never takes the focus from the entry
    }
    const QRect entryFrame(textField_->mapToGlobal(QPoint(0, 0)), textField_->size());
    // A press in the entry is ordinary editing: the field gets it and the list stays open.
    if (here && entryFrame.contains(global)) return false;
    logic_.clickOutside();
    // Not swallowed, so the press still acts on the widget it was meant for.
    return false;
}
