#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <functional>

// One segment of a ZKSegmentedController: a flat button with a 1-point border, a background
// colour (or image) and a centred title, each in a selected and an unselected form.
class ZKSegment : public QAbstractButton {
    Q_OBJECT

  public:
    using Action = std::function<void(ZKSegment* sender)>;

    // Frame in the parent's coordinates; the action runs on every click; the title is "Seg <index>".
    ZKSegment(const QRect& frame, Action action, qint64 index, QWidget* parent);

    qint64 tag() const { return tag_; }
    bool selectedSegment() const { return selectedSegment_; }
    void setSelectedSegment(bool selected);
    QImage selectImage() const { return selectImage_; }
    void setSelectImage(const QImage& image);
    QImage unselectImage() const { return unselectImage_; }
    void setUnselectImage(const QImage& image);
    QColor labelColor() const { return labelColor_; }
    void setLabelColor(const QColor& color);
    QColor selectedLabelColor() const { return selectedLabelColor_; }
    void setSelectedLabelColor(const QColor& color);
    QColor backColor() const { return backColor_; }
    void setBackColor(const QColor& color);
    QColor selectedBackColor() const { return selectedBackColor_; }
    void setSelectedBackColor(const QColor& color);
    QColor borderColor() const { return borderColor_; }
    void setBorderColor(const QColor& color);
    double fontSize() const { return fontSize_; }
    void setFontSize(double size);
    // The fill behind the title as the state last set it.
    QColor cellBackgroundColor() const { return cellBackground_; }
    // The colour the title is drawn in now.
    QColor titleColor() const { return selectedSegment_ ? selectedLabelColor_ : labelColor_; }
    double baselineOffset() const { return 0; }

    // The container's rounded outline in this segment's coordinates; nothing outside it is drawn.
    void setContainerShape(const QPainterPath& shape);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    void applyState();

    qint64 tag_;
    bool selectedSegment_ = false;
    QImage selectImage_;
    QImage unselectImage_;
    QColor labelColor_;
    QColor selectedLabelColor_;
    QColor backColor_;
    QColor selectedBackColor_;
    QColor borderColor_;
    double fontSize_ = 0;
    QColor cellBackground_;
    QPainterPath containerShape_;
};
