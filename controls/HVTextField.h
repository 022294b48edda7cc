#pragma once

#include <QLineEdit>

class HVTextFieldProtocol;

// A plain field that tells its delegate when it gains keyboard focus.
class HVTextField : public QLineEdit {
    Q_OBJECT

  public:
    explicit HVTextField(QWidget* parent = nullptr);

    // Not owned; its owner clears it before letting go. None: the field gains focus silently.
    HVTextFieldProtocol* myTextViewDelegate() const { return delegate_; }
    void setDelegate(HVTextFieldProtocol* delegate) { delegate_ = delegate; }

  protected:
    void focusInEvent(QFocusEvent* event) override;

  private:
    HVTextFieldProtocol* delegate_ = nullptr;
};
