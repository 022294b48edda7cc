#include "app/ui/KTAccountScreens.h"

#include "platform/desktop/Localized.h"

#include <QLabel>

QWidget* KTAccountScreen::loadView() {
    auto* label = new QLabel(localized(className_.c_str()));
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

std::shared_ptr<KTAccountScreen> makeAccountScreen(const std::string& className) {
    return std::make_shared<KTAccountScreen>(className);
}
