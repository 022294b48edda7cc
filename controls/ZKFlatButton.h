/*
 * Keeps a button's title, colours and flags as they were set, while two child widgets hold what is
 * shown, so a getter can differ from the screen, as with an invalid text colour that shows as a
 * default.
 */
#pragma once

#include <QAbstractButton>
#include <QColor>

class ZKFlatButtonBackView;
class ZKFlatButtonField;

// A flat push button: a rounded back view with a centred title on top. While the mouse is down
// the back shows `selectedBackColor`, when one is set.
class ZKFlatButton : public QAbstractButton {
    Q_OBJECT

  public:
    explicit ZKFlatButton(QWidget* parent = nullptr);

    QString buttonTitle() const { return buttonTitle_; }
    void setButtonTitle(const QString& title);
    QColor backColor() const { return backColor_; }
    void setBackColor(const QColor& color);
    QColor selectedBackColor() const { return selectedBackColor_; }
    // Only stored: it shows from the next `setSelected(true)`, not at once on a button already
    // selected.
    void setSelectedBackColor(const QColor& color) { selectedBackColor_ = color; }
    QColor borderColor() const { return borderColor_; }
    void setBorderColor(const QColor& color);
    QColor textColor() const { return textColor_; }
    void setTextColor(const QColor& color);
    bool isSelected() const { return selected_; }
    void setSelected(bool selected);
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool highlighted);
    bool colorUpdateEnabled() const { return colorUpdateEnabled_; }
    void setColorUpdateEnabled(bool enabled);

    ZKFlatButtonBackView* backView() const { return backView_; }
    ZKFlatButtonField* titleLabel() const { return titleLabel_; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    void updateTitleFrame();
    void refreshBackHighlight();

    bool highlighted_ = false;
    bool colorUpdateEnabled_ = false;
    bool selected_ = false;
    QColor backColor_;
    QColor selectedBackColor_;
    QColor borderColor_;
    QColor textColor_;
    // As given, without the doubled "&" that `text()` returns.
    QString buttonTitle_;
    // Declared, and so created, before the title: sibling widgets stack in creation order, which
    // keeps the title on top.
    ZKFlatButtonBackView* backView_;
    ZKFlatButtonField* titleLabel_;
};
