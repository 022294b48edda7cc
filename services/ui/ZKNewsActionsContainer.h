/*
 * Declares the button container of a news row and the interface through which it reports clicks.
 * The container holds no knowledge of the item: its owner supplies titles and a delegate, and gets
 * back a title and a zero-based index.
 */
#pragma once

#include <QStringList>
#include <QWidget>
#include <vector>

class ZKFlatButton;

class ZKNewsActionProtocol {
  public:
    virtual ~ZKNewsActionProtocol() = default;
    virtual void doActionAtIndex(const QString& title, int index) = 0;
};

// A news item's buttons, two to a line, placed again whenever the container is resized.
class ZKNewsActionsContainer : public QWidget {
    Q_OBJECT

  public:
    explicit ZKNewsActionsContainer(QWidget* parent = nullptr);

    void setDelegate(ZKNewsActionProtocol* delegate) { delegate_ = delegate; }
    void setActions(const QStringList& titles);
    const std::vector<ZKFlatButton*>& buttons() const { return buttons_; }
    QRectF rectForBtnTag(int index) const;

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    void placeButtons();

    // Not owned; while it is null, clicks have no effect.
    ZKNewsActionProtocol* delegate_ = nullptr;
    std::vector<ZKFlatButton*> buttons_;
};
