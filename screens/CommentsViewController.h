#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <functional>
#include <memory>

class KTAppSettings;
class KTTabBar;
class KTTask;
class KTTaskIntervalsViewController;
class KTTaskSettingsViewController;
class KTWorkTypeEditorPort;
class QStackedWidget;
class QVariantAnimation;
class QWidget;
class Tetherpane;

// The task details window: it slides out from behind the main window (its parent window), to its
// left where the screen has room, else to its right, and shows one task in two tabs, the detail
// editor and the intervals list. Showing leaves the keyboard focus in the main window. Hiding, the
// window losing the keys and the parent window closing all end editing, storing what was typed.
class CommentsViewController : public QObject {
    Q_OBJECT

  public:
    static constexpr int kSlideMilliseconds = 300;

    CommentsViewController();
    ~CommentsViewController() override;

    // Read when the window is made and at every show and slide.
    void setParentWindow(QWidget* window);
    void setSettingsSource(std::function<KTAppSettings*()> source);
    void setWorkTypeEditor(KTWorkTypeEditorPort* editor);

    // On screen, also while sliding out.
    bool isVisible() const;
    // Slides out beside the parent window on tab 0, wholly on the parent's screen; nothing while
    // visible or without a parent.
    void show();
    // Slides back behind the parent window; the task is cleared when the slide ends.
    void hide();
    void setTask(const std::shared_ptr<KTTask>& task);
    const std::shared_ptr<KTTask>& task() const { return task_; }
    void refresh();
    void endEditing();
    // The Delete command reaches the intervals tab only while it is shown.
    void deleteButtonPressed();
    void selectTab(int index);
    int selectedTab() const;
    // Ends a running slide at once (tests).
    void finishSlide();

    // A tab changed the task (the owner refreshes the task list).
    std::function<void()> onDidUpdateDetails;

    // The window, made on first use; null without a parent window.
    Tetherpane* window();
    KTTaskSettingsViewController* taskSettingsViewController() const { return settings_; }
    KTTaskIntervalsViewController* taskIntervalsViewController() const { return intervals_; }
    KTTabBar* tabBar() const { return tabBar_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void applyWindowColors();
    void animateDetailsShowing(bool showing);
    void slideStep(int x);
    void slideEnded(bool showing);
    int hiddenX() const;
    // From the window's left edge to its outline's.
    int outlineInset() const;

    QPointer<QWidget> view_;
    KTTabBar* tabBar_;
    QStackedWidget* tabs_;
    KTTaskSettingsViewController* settings_;
    KTTaskIntervalsViewController* intervals_;
    QPointer<QWidget> parentWindow_;
    std::unique_ptr<Tetherpane> window_;
    QPointer<QVariantAnimation> slide_;
    std::shared_ptr<KTTask> task_;
    // Where the last showing went: the side with room beside the parent, and the end x there.
    bool slidesLeft_ = true;
    int shownX_ = 0;
    // Where the slide puts the window.
    QPoint at_;
};
