#pragma once

#include <QWidget>
#include <memory>

// The busy indicator of the account screens: 50 x 50, twelve spokes that turn on the main
// Scheduler while it runs.
class ZKAuthorizationSpinner : public QWidget {
    Q_OBJECT

  public:
    static constexpr int kSize = 50;
    static constexpr double kStepSeconds = 1.0 / 12;

    explicit ZKAuthorizationSpinner(QWidget* parent = nullptr);

    bool isRunning() const { return running_ != nullptr; }
    void start();
    void stop();
    // The brightest spoke, 0 to 11.
    int phase() const { return phase_; }
    void setPhase(int phase);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    std::shared_ptr<char> running_; // the turning timer ends once this goes
    int phase_ = 0;
};
