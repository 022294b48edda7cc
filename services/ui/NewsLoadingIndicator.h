#pragma once

#include <QWidget>

class QVariantAnimation;

// A spinning arc, 50 × 50, shown while a forced news check runs.
class NewsLoadingIndicator : public QWidget {
    Q_OBJECT

  public:
    explicit NewsLoadingIndicator(QWidget* parent = nullptr);
    void startAnimation();
    void stopAnimation();
    bool isAnimating() const;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QVariantAnimation* rotation_;
    double angle_ = 0;
};
