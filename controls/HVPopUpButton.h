#pragma once

#include <QByteArray>
#include <QColor>
#include <QComboBox>
#include <QImage>
#include <QPointer>

class QLabel;

// A pop-up button drawn flat: a thin rounded border, its own title field and a small arrow image
// at the right. Its own handling of a choice refreshes the title, then passes the choice on to
// the target and action its user set; choices made in code only refresh the title.
class HVPopUpButton : public QComboBox {
    Q_OBJECT

  public:
    explicit HVPopUpButton(QWidget* parent = nullptr);

    // Where a user's choice goes: `action` names a slot or invokable of `target` taking the
    // button (HVPopUpButton*). Nothing goes out unless both are set.
    void setTarget(QObject* target) { specifiedTarget_ = target; }
    QObject* target() const { return specifiedTarget_; }
    void setAction(const QByteArray& action) { specifiedAction_ = action; }
    QByteArray action() const { return specifiedAction_; }

    // Selecting in code refreshes the title and sends nothing.
    void selectItemAtIndex(int index);
    void selectItemWithTitle(const QString& title);
    // Answers whether an item has the tag (its item data).
    bool selectItemWithTag(int tag);
    // Selects the item of that title, adding one when there is none.
    void setTitle(const QString& title);
    // The selected item's title; empty when nothing is selected.
    QString title() const { return currentText(); }
    void updateTitle();

    QColor titleTextColor() const;
    void setTitleTextColor(const QColor& color);
    // Invalid (none) draws light grey.
    QColor borderColor() const { return borderColor_; }
    void setBorderColor(const QColor& color);

    QLabel* titleField() const { return titleField_; }
    // "arrow2", or "arrow2_disable" while disabled.
    const QImage& arrowImage() const { return arrowImage_; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    // The wheel scrolls what lies under the button; only a choice from the list selects.
    void wheelEvent(QWheelEvent* event) override;

  private:
    void didSelectItem();
    void updateArrowImage();
    void updateTitleFieldFrame();

    QColor borderColor_;
    QImage arrowImage_;
    QLabel* titleField_;
    QByteArray specifiedAction_;
    QPointer<QObject> specifiedTarget_;
};
