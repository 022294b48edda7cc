#include "controls/HVPopUpButton.h"
#include "controls/ZKFlatButton.h"
#include "controls/ZKPopUpTitleField.h"
#include "controls/ZKPopUpList.h"
#include "controls/ZKPopUpListModel.h"
#include "controls/ZKPopUpView.h"
#include "controls/ZKPopUpViewDataSource.h"
#include "tests/controls/PixelCount.h"
#include "tests/support/FakeScheduler.h"
#include "tests/support/TemporaryFolder.h"

#include <QAction>
#include <QLabel>
#include <QTextDocument>
#include <gtest/gtest.h>

namespace {

// Titles reach the controls from synced data. The pop-up button's title, the flat button's title
// and the pop-up list's tool tips took such a title as HTML: bold, coloured, and with a local image
// file drawn into the control.
class PlainTextTest : public ::testing::Test {
  protected:
    PlainTextTest() {
        QImage image(24, 24, QImage::Format_RGB32);
        image.fill(Qt::green);
        const std::string path = folder.path() + "/local.png";
        image.save(QString::fromStdString(path));
        hostile = QStringLiteral("<b>Deep</b> <font color=blue>work</font> <img src=\"%1\">")
                      .arg(QString::fromStdString(path));
    }

    // Whether the drawing shows the markup's effects: the image or the blue word.
    static bool drawsMarkup(QWidget& widget) {
        const QImage image = widget.grab().toImage();
        return pixelsNear(image, Qt::green, 10) > 0 || pixelsNear(image, Qt::blue, 40) > 0;
    }

    // The text a tool tip shows: Qt renders one that looks like markup as rich text.
    static QString shownToolTip(const QString& tip) {
        if (!Qt::mightBeRichText(tip)) return tip;
        QTextDocument document;
        document.setHtml(tip);
        return document.toPlainText();
    }

    TemporaryFolder folder;
    QString hostile;
};

TEST_F(PlainTextTest, PopUpButtonTitleIsDrawnAsWritten) {
    HVPopUpButton button;
    button.resize(600, 30);
    button.setTitle(hostile);
    EXPECT_EQ(button.titleField()->text(), hostile);
    EXPECT_FALSE(drawsMarkup(button));
}

TEST_F(PlainTextTest, FlatButtonTitleIsDrawnAsWritten) {
    ZKFlatButton button;
    button.resize(700, 40);
    button.setButtonTitle(hostile);
    EXPECT_FALSE(drawsMarkup(button));
}

class TitlesSource : public ZKPopUpViewDataSource {
  public:
    qint64 numberElementsforPopUpView(ZKPopUpView*) override { return titles.size(); }
    QString popUpViewElementWithIndex(ZKPopUpView*, qint64 index) override { return titles.at(index); }
    QStringList titles;
};

TEST_F(PlainTextTest, PopUpListToolTipsShowTheTitleAsWritten) {
    FakeScheduler scheduler;
    TitlesSource source;
    source.titles = {hostile, QStringLiteral("Review")};
    ZKPopUpView view;
    view.resize(300, 30);
    view.setDataSource(&source);
    view.updateContent();
    view.setIndexOfSelectElement(0);
    view.updateSelectedElement();
    EXPECT_EQ(shownToolTip(view.toolTip()), hostile);
    EXPECT_EQ(shownToolTip(view.titleField()->toolTip()), hostile);
    EXPECT_EQ(shownToolTip(view.dropList()->model()->index(0).data(Qt::ToolTipRole).toString()), hostile);
    EXPECT_FALSE(drawsMarkup(view));
    view.showDropList();
    EXPECT_FALSE(drawsMarkup(*view.dropList()));
    // Plain titles keep plain tool tips.
    view.setIndexOfSelectElement(1);
    EXPECT_EQ(view.toolTip(), QStringLiteral("Review"));
}

} // namespace
