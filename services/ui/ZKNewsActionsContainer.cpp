/*
 * Turns a list of action titles into a set of buttons and passes each click to the delegate with
 * the title and position it belongs to. A new list replaces the old buttons completely, then
 * placeButtons asks ZKNewsCellLayout for every rectangle from the button count and the current
 * width. A resize runs the same placement again without rebuilding anything.
 */
#include "services/ui/ZKNewsActionsContainer.h"

#include "controls/ZKFlatButton.h"
#include "controls/ZKFlatButtonField.h"
#include "platform/desktop/ZKColors.h"
#include "platform/desktop/ZKFonts.h"
#include "services/ui/ZKNewsCellLayout.h"

ZKNewsActionsContainer::ZKNewsActionsContainer(QWidget* parent) : QWidget(parent) {}

void ZKNewsActionsContainer::setActions(const QStringList& titles) {
    // Deletion waits for the event loop, so a button whose own click led here is still alive when
    // its signal returns.
    for (ZKFlatButton* button : buttons_) button->deleteLater();
    buttons_.clear();
    for (int index = 0; index < titles.size(); ++index) {
        auto* button = new ZKFlatButton(this);
        button->titleLabel()->setFont(systemFont(18));
        button->setButtonTitle(titles[index]);
        button->setBackColor(colorNamed("nc_news_button_back_color", colorWithHEX(0x5BA7DC)));
        button->setSelectedBackColor(colorNamed("nc_news_button_highlited_color", colorWithHEX(0x0C6BCC)));
        button->setTextColor(colorNamed("nc_news_button_title_color", Qt::white));
        button->setBorderColor(colorNamed("nc_news_button_border_color", colorWithHEX(0x5E91CF)));
        // Title and index are captured by value, so a click reports what this button was created
        // with even after the list passed in is gone.
        connect(button, &QAbstractButton::clicked, this, [this, index, title = titles[index]] {
            if (delegate_) delegate_->doActionAtIndex(title, index);
        });
        // A child added to a parent that is already visible stays hidden until it is shown
        // explicitly.
        button->show();
        buttons_.push_back(button);
    }
    placeButtons();
}

QRectF ZKNewsActionsContainer::rectForBtnTag(int index) const {
    return ZKNewsCellLayout::rectForButton(std::size_t(index), buttons_.size(), width());
}

void ZKNewsActionsContainer::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeButtons();
}

void ZKNewsActionsContainer::placeButtons() {
    for (std::size_t index = 0; index < buttons_.size(); ++index)
        buttons_[index]->setGeometry(rectForBtnTag(int(index)).toRect());
}
