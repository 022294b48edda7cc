#pragma once

#include <QImage>
#include <QWidget>
#include <array>
#include <functional>

class QLabel;
class QToolButton;

// The about window's row views. Each paints its background and the separator along its bottom
// edge; a selectable row shows the selected colour while pressed and reports the click on release.
class ZKAboutBaseView : public QWidget {
    Q_OBJECT

  public:
    ZKAboutBaseView(int row, bool selectable, QColor background, QWidget* parent = nullptr);
    int row() const { return row_; }

  signals:
    void clicked(int row);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    // A label in "about_title_color" (or another colour) that shows its text as plain text.
    QLabel* label(const QString& text, double fontSize, QColor color);

  private:
    int row_;
    bool selectable_;
    bool pressed_ = false;
    QColor background_;
};

// Row 0: the application's name, version and copyright.
class ZKAboutTitleView : public ZKAboutBaseView {
    Q_OBJECT

  public:
    ZKAboutTitleView(const QString& appName, const QString& version, const QString& copyright, QWidget* parent);
    QLabel* appNameLabel() const { return appNameLabel_; }

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    QLabel* appNameLabel_;
    QLabel* versionLabel_;
    QLabel* copyrightLabel_;
};

// Rows 1 to 7: an image and a title.
class ZKAboutActionView : public ZKAboutBaseView {
    Q_OBJECT

  public:
    ZKAboutActionView(int row, const QImage& image, const QString& title, QWidget* parent);
    QLabel* titleLabel() const { return title_; }

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    QLabel* imageView_;
    QLabel* title_;
};

// "Follow us" and "Our other apps".
class ZKAboutHeaderView : public ZKAboutBaseView {
    Q_OBJECT

  public:
    ZKAboutHeaderView(int row, const QString& title, QWidget* parent);

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    QLabel* titleTextField_;
};

// The three social-network buttons; each opens urlWithType 0, 1 or 2.
class ZKFollowUsView : public ZKAboutBaseView {
    Q_OBJECT

  public:
    ZKFollowUsView(int row, QWidget* parent);
    // Facebook, Twitter, YouTube.
    const std::array<QToolButton*, 3>& buttons() const { return buttons_; }

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    std::array<QToolButton*, 3> buttons_;
};

// One of the maker's other applications: icon, name and description.
class ZKAboutAppView : public ZKAboutBaseView {
    Q_OBJECT

  public:
    ZKAboutAppView(int row, const QImage& icon, const QString& title, const QString& description, QWidget* parent);

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    QLabel* appIcon_;
    QLabel* appTitle_;
    QLabel* appDescription_;
};

// Our own pictures for the action rows ("help", "support", "rate", "site", "news_mac",
// "terms_of_use", "privacy"), 20 points square; a null image for any other name.
QImage aboutImage(const std::string& name);
