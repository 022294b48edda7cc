/*
 * Checks how a paste into a line edit or a text view passes through its delegate, which is told
 * before and after, can refuse the default paste, insert something else, or end the editing. A
 * line edit gets its delegate from a free function, a text view from its own method. The fixture
 * puts the same text on the clipboard before each test, and the tests then compare the resulting
 * text and the delegate's calls.
 */
#include "platform/desktop/TextPaste.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Records each call with the view's text length at that moment.
class RecordingDelegate : public ZKTextInputViewPasteDelegate {
  public:
    // Unset means that the delegate has no opinion; the default paste then goes ahead, as the text
    // view test shows.
    std::optional<bool> useDefault;
    std::optional<bool> breakEditing;
    bool customPastes = false;
    std::vector<std::string> calls;

    void textInputViewWillPaste(ZKTextInputView& view) override { record("will", view); }
    void textInputViewDidPaste(ZKTextInputView& view) override { record("did", view); }
    void textInputCustomPaste(ZKTextInputView& view) override {
        // Recorded before the insertion, so the length is that of the text still unchanged.
        record("custom", view);
        // The cast is unchecked: customPastes may be set only while this delegate serves a
        // QLineEdit.
        if (customPastes) static_cast<QLineEdit*>(view.view())->insert(QStringLiteral("[custom]"));
    }
    std::optional<bool> textInputViewShouldPasteUsingDefaultOperations(ZKTextInputView&) override {
        return useDefault;
    }
    std::optional<bool> textInputViewShouldBreakEditingAfterPaste(ZKTextInputView&) override {
        return breakEditing;
    }

  private:
    void record(const char* name, ZKTextInputView& view) {
        calls.push_back(std::string(name) + " " + std::to_string(view.numberOfCharacters()));
    }
};

// The paste routes of a line edit that work on every platform.
const std::vector<std::pair<const char*, std::function<void(QLineEdit&)>>> kFieldRoutes = {
    {"shortcut", [](QLineEdit& field) { QTest::keySequence(&field, QKeySequence::Paste); }},
    {"context menu",
     [](QLineEdit& field) {
         QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(2, 2), field.mapToGlobal(QPoint(2, 2)));
         QApplication::sendEvent(&field, &event);
         QMenu* menu = nullptr;
         // The field hands out no pointer to the menu it opens, so the menu is looked for among
         // the visible top-level widgets.
         for (QWidget* widget : QApplication::topLevelWidgets())
             if (auto* found = qobject_cast<QMenu*>(widget); found && found->isVisible()) menu = found;
         ASSERT_NE(menu, nullptr);
         // Matched by its beginning, because Qt may append the shortcut to the action's text.
         for (QAction* action : menu->actions())
             if (action->text().startsWith(QLatin1String("&Paste"))) action->trigger();
         menu->close();
         // Handles what the paste and the closing left in the event queue before the field is
         // examined.
         QApplication::processEvents();
     }},
};

class TextPasteTest : public ::testing::Test {
  protected:
    void SetUp() override { QGuiApplication::clipboard()->setText(QStringLiteral("pasted")); }
};

TEST_F(TextPasteTest, AFieldWithADidOnlyDelegatePastesNormallyOnEveryRoute) {
    for (const auto& [route, paste] : kFieldRoutes) {
        SCOPED_TRACE(route);
        QLineEdit field(QStringLiteral("ab"));
        // Overrides a single method, so the base class's answers decide the rest of the paste. The
        // call must come after the insertion: 2 characters plus the 6 of "pasted" make 8.
        struct DidOnly : ZKTextInputViewPasteDelegate {
            std::vector<std::uint64_t> lengths;
            void textInputViewDidPaste(ZKTextInputView& view) override {
                lengths.push_back(view.numberOfCharacters());
            }
        } delegate;
        setCopyPasteDelegate(&field, &delegate);
        EXPECT_EQ(copyPasteDelegate(&field), &delegate);
        paste(field);
        EXPECT_EQ(field.text(), "abpasted");
        EXPECT_EQ(delegate.lengths, std::vector<std::uint64_t>{8});
    }
}

TEST_F(TextPasteTest, DecliningTheDefaultPasteWithoutACustomOneBlocksIt) {
    for (const auto& [route, paste] : kFieldRoutes) {
        SCOPED_TRACE(route);
        QLineEdit field(QStringLiteral("ab"));
        RecordingDelegate delegate;
        delegate.useDefault = false;
        setCopyPasteDelegate(&field, &delegate);
        paste(field);
        EXPECT_EQ(field.text(), "ab");
        // The length stays 2 throughout: the default paste was refused and the custom one inserted
        // nothing. The closing call comes all the same.
        EXPECT_EQ(delegate.calls, (std::vector<std::string>{"will 2", "custom 2", "did 2"}));

        delegate.calls.clear();
        delegate.customPastes = true;
        paste(field);
        EXPECT_EQ(field.text(), "ab[custom]");
    }
}

TEST_F(TextPasteTest, AFieldWithoutADelegatePastesAndARemovedOneIsNotCalled) {
    QLineEdit field;
    RecordingDelegate delegate;
    setCopyPasteDelegate(&field, &delegate);
    // A null delegate removes the one set before, and pasting falls back to the field's own
    // behaviour.
    setCopyPasteDelegate(&field, nullptr);
    QTest::keySequence(&field, QKeySequence::Paste);
    EXPECT_EQ(field.text(), "pasted");
    EXPECT_TRUE(delegate.calls.empty());
}

TEST_F(TextPasteTest, EndingTheEditingMovesTheFocusToTheParentFirst) {
    QWidget window;
    window.setFocusPolicy(Qt::StrongFocus);
    // Owned by the window, which deletes it as its child.
    auto* field = new QLineEdit(&window);
    window.show();
    // A widget reports focus only inside the active window, so the window is activated before the
    // field asks for focus.
    QApplication::setActiveWindow(&window);
    field->setFocus();
    ASSERT_TRUE(field->hasFocus());
    RecordingDelegate delegate;
    delegate.breakEditing = true;
    setCopyPasteDelegate(field, &delegate);
    QTest::keySequence(field, QKeySequence::Paste);
    EXPECT_TRUE(window.hasFocus());
    // Ending the editing does not cost the text: the paste is still in the field.
    EXPECT_EQ(field->text(), "pasted");
}

TEST_F(TextPasteTest, EveryPasteOfATextViewGoesThroughItsDelegate) {
    const std::vector<std::pair<const char*, std::function<void(ZKTextView&)>>> routes = {
        {"shortcut", [](ZKTextView& view) { QTest::keySequence(&view, QKeySequence::Paste); }},
        {"paste()", [](ZKTextView& view) { view.paste(); }},
    };
    for (const auto& [route, paste] : routes) {
        SCOPED_TRACE(route);
        ZKTextView view;
        view.setPlainText(QStringLiteral("ab"));
        RecordingDelegate delegate;
        delegate.useDefault = false;
        view.setCopyPasteDelegate(&delegate);
        paste(view);
        EXPECT_EQ(view.toPlainText(), "ab");
        EXPECT_EQ(delegate.calls, (std::vector<std::string>{"will 2", "custom 2", "did 2"}));

        // With no opinion on the same view, the default paste runs and the custom call disappears:
        // 2 characters before, 8 after.
        delegate.useDefault = std::nullopt;
        delegate.calls.clear();
        paste(view);
        EXPECT_EQ(view.toPlainText(), "pastedab"); // at the caret, which setPlainText put first
        EXPECT_EQ(delegate.calls, (std::vector<std::string>{"will 2", "did 8"}));
    }
}

} // namespace
