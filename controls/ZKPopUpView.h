#pragma once

#include "platform/foundation/Scheduler.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPointF>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <limits>
#include <optional>
#include <vector>

class QLabel;
class QPropertyAnimation;
class ZKPopUpList;
class ZKPopUpTitleField;
class ZKPopUpViewDataSource;
class ZKPopUpViewDelegate;

// A drawn pop-up list: a rounded box showing the selected element's title (with light-grey
// details) that opens a drop list of all elements and its commands ("Add Task", "Reset Filters"). It can take a new element or a new title inline:
// the title field then becomes an entry field, and Return, Escape or losing the focus ends the
// entry. Elements come from the data source; choices and edits go to the delegate. Delays run
// on the main Scheduler.
class ZKPopUpView : public QWidget {
    Q_OBJECT

  public:
    static constexpr qint64 NotFound = std::numeric_limits<qint64>::max();

    explicit ZKPopUpView(QWidget* parent = nullptr);
    ~ZKPopUpView() override;

    ZKPopUpViewDataSource* dataSource() const { return dataSource_; }
    void setDataSource(ZKPopUpViewDataSource* dataSource) { dataSource_ = dataSource; }
    ZKPopUpViewDelegate* delegate() const { return delegate_; }
    void setDelegate(ZKPopUpViewDelegate* delegate) { delegate_ = delegate; }

    // Closes an open drop list (its rows may be gone), so that the next one shows the data
    // source's rows anew, and shows the title or the placeholder.
    void updateContent();
    // Shows the selected title again unless an entry is open.
    void updateSelectedElement();
    qint64 indexOfSelectElement() const { return indexOfSelectElement_; }
    // Selects without telling the delegate; NotFound and -1 are ignored.
    void setIndexOfSelectElement(qint64 index);
    // Ends any inline entry (committing it), then selects, sliding the title away when animated.
    // A blank entry alerts instead and completes with false, leaving the entry open.
    void setIndexOfElementWithAnimationCompletionHandler(qint64 index, bool animated,
                                                         std::function<void(bool)> completion);
    // Starts inline entry of a new element; also the "Add Task" command.
    void addNewElement();
    // Whether the typed text is not empty (blanks count as text here).
    bool canFinishingEditable() const;
    bool isEditingTitle() const { return editing_; }

    bool editable() const { return editable_; }
    void setEditable(bool editable) { editable_ = editable; }
    bool ignoreTriangleWhenAlign() const { return ignoreTriangleWhenAlign_; }
    void setIgnoreTriangleWhenAlign(bool ignore);
    bool adjustBaseline() const { return adjustBaseline_; }
    void setAdjustBaseline(bool adjust) { adjustBaseline_ = adjust; }
    bool isDrop() const { return isDrop_; }
    void setIsDrop(bool drop);
    QColor tintColor() const { return tintColor_; }
    void setTintColor(const QColor& color);
    QColor textColor() const { return textColor_; }
    void setTextColor(const QColor& color);
    QColor placeholderTextColor() const { return placeholderTextColor_; }
    void setPlaceholderTextColor(const QColor& color);
    Qt::Alignment textAligmant() const { return textAligmant_; }
    void setTextAligmant(Qt::Alignment alignment);
    QColor backGroundColor() const { return backGroundColor_; }
    void setBackGroundColor(const QColor& color);
    QPointF titleOffset() const { return titleOffset_; }
    void setTitleOffset(QPointF offset);
    void setArrowImage(const QImage& image);

    ZKPopUpTitleField* titleField() const { return titleField_; }
    QLabel* placeHolderString() const { return placeHolderString_; }
    // The drop list, its rows set from the data source when they changed since. It asks the data
    // source only for the titles of the rows it draws, so a long list opens at once.
    ZKPopUpList* dropList();
    // The title's slide of an animated selection; tests set its time.
    QPropertyAnimation* titleSlideAnimation() const { return titleSlide_; }

    // The drop list's choices.
    void selectItem(qint64 index);
    void resetFilters();
    void showDropList();

    void startEditingTitleField();
    void stopEditingTitleField();
    // Ends the entry as Return would.
    void stopTitleEditing();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // The title and the placeholder use the view's font; its size starts the shrinking.
    void changeEvent(QEvent* event) override;

  private:
    qint64 elementCount() const;
    bool offersEntry() const;
    bool isInside(QPointF point) const;
    void configureView();
    void updateTitleFieldFrame();
    double titleFieldWidth() const;
    void landTitleSlides();
    // The selected element's title shrunk to fit, at least 12 points.
    void showSelectedTitle();
    // The largest size down to 12 points at which the text fits the room; measured again only
    // when the text, the font or the room changed.
    double fittingTitleSize(const QString& text, double room);
    // showSelectedTitle() again, unless no element is selected or a title is being entered.
    void remeasureSelectedTitle();
    QString selectedPlainTitle() const;
    void selectedItemDidUpdate();
    void updateContextMenu();
    void fillDropList();
    // Opens the title field for a new element; every entry sets its own kind as it opens.
    void startNewElementEntry();
    void controlTextDidEndEditing();
    void restartEditingTitle();

    bool newElement_ = false;
    bool editable_ = false;
    bool ignoreTriangleWhenAlign_ = false;
    bool adjustBaseline_ = false;
    bool isDrop_ = false;
    bool editing_ = false;
    ZKPopUpViewDataSource* dataSource_ = nullptr;
    ZKPopUpViewDelegate* delegate_ = nullptr;
    qint64 indexOfSelectElement_ = 0;
    QColor tintColor_ = Qt::transparent;
    QColor textColor_ = Qt::black;
    QColor placeholderTextColor_;
    Qt::Alignment textAligmant_ = Qt::AlignLeft;
    QColor backGroundColor_ = Qt::white;
    QPointF titleOffset_;
    ZKPopUpTitleField* titleField_ = nullptr;
    QLabel* placeHolderString_ = nullptr;
    QLabel* arrowImageView_ = nullptr;
    ZKPopUpList* dropList_ = nullptr;
    bool dropListStale_ = true;
    // What the drop list's command rows do, in their order.
    std::vector<void (ZKPopUpView::*)()> commandActions_;
    struct FittedTitle {
        QString text;
        QFont font;
        double room = 0;
        double size = 0;
    };
    std::optional<FittedTitle> fittedTitle_;
    QPropertyAnimation* titleSlide_ = nullptr;
    CancelHandle pendingDropList_;
    CancelHandle pendingRestart_;
};
