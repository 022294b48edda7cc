/*
 * Creates one QApplication for the whole test program before its first test and deletes it after
 * the last. Style, palette, font and light mode are fixed here, so measurements and colours do not
 * follow the desktop the tests run on.
 */
#include "platform/desktop/Appearance.h"
#include "platform/desktop/AppearanceStyle.h"
#include "platform/desktop/ZKFonts.h"

#include <QApplication>
#include <QFont>
#include <QStyle>
#include <QStyleFactory>
#include <gtest/gtest.h>

namespace {

class QtTestEnvironment : public ::testing::Environment {
  public:
    void SetUp() override {
        // QApplication keeps referring to argc and argv as long as it lives, so they must outlast
        // this method.
        static int argc = 1;
        static char name[] = "trellune-tests";
        static char* argv[] = {name, nullptr};
        app_ = new QApplication(argc, argv);
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        AppearanceStyle::install();
        QApplication::setPalette(QApplication::style()->standardPalette());
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(13);
        QApplication::setFont(font);
        pinFontFamily(QStringLiteral("DejaVu Sans"));
        Appearance::instance().setMode(Appearance::Mode::Light);
    }

    void TearDown() override {
        delete app_;
        app_ = nullptr;
    }

  private:
    QApplication* app_ = nullptr;
};

// Registered while globals are initialised, before the tests run; GoogleTest owns the environment
// and deletes it.
const auto* const environment = ::testing::AddGlobalTestEnvironment(new QtTestEnvironment);

} // namespace
