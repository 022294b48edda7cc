#pragma once

#include "controls/ElidedLabel.h"

#include <QColor>
#include <QWidget>

class ZKColorView;

// One legend entry: a box in the slice's colour, the task's title and its share with the amount.
class KTLegendPartView : public QWidget {
    Q_OBJECT

  public:
    static constexpr int kHeight = 40;

    static KTLegendPartView* viewWithTitle(const QString& title, const QString& progress, const QColor& color,
                                           QWidget* parent);

    ZKColorView* colorBox() const { return colorBox_; }
    ElidedLabel* partTitleField() const { return partTitleField_; }
    ElidedLabel* progressField() const { return progressField_; }

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    explicit KTLegendPartView(QWidget* parent);

    ZKColorView* colorBox_;
    ElidedLabel* partTitleField_;
    ElidedLabel* progressField_;
};
