#pragma once

class QHBoxLayout;
class QVBoxLayout;
class QWidget;

// The account screens' arrangement: the back link (and a close button) along the top, then one
// centred column of fixed width.
class ZKAuthorizationLayout {
  public:
    static constexpr int kColumnWidth = 280;

    explicit ZKAuthorizationLayout(QWidget* root);
    void addTop(QWidget* left, QWidget* right = nullptr);
    void addField(QWidget* widget, int spacingBefore = 10);
    // Two widgets side by side, the first at the left edge of the column, the second at the right.
    void addPair(QWidget* left, QWidget* right);
    // Ends the column: the free height goes equally above and below it.
    ~ZKAuthorizationLayout();

  private:
    QVBoxLayout* column_;
    QVBoxLayout* outer_;
    bool first_ = true;
};
