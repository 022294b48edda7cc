#pragma once

#include "sync/screens/ZKAuthorizationSpinner.h"
#include "sync/screens/logic/ZKAuthorizationControllerLogic.h"

#include <QAbstractButton>
#include <QIcon>
#include <QPointer>
#include <QPushButton>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class QLabel;
class QLineEdit;
class QWidget;
class ZKAuthorizationController;
class ZKFlatButton;
class ZKTextField;

// The maker's addresses the account screens show.
struct ZKAccountLinks {
    std::string supportEmail;
    std::string termsOfUseURL;
    std::string privacyPolicyURL;
};

// What the account screens ask of their host.
class ZKAuthorizationControllerDataSource {
  public:
    virtual ~ZKAuthorizationControllerDataSource() = default;
    // The user session, asked afresh for every request; null when there is none.
    virtual ZKNetworkUserSessionProtocol*
    authorisationNetworkUserSession(ZKAuthorizationController& screen) = 0;
    virtual ZKAccountLinks accountLinks() const = 0;
};

// The stack the account screens are shown on (the settings window's).
class ZKAuthorizationNavigation {
  public:
    virtual ~ZKAuthorizationNavigation() = default;
    virtual void pushAuthorizationController(std::unique_ptr<ZKAuthorizationController> screen) = 0;
    virtual void popViewController() = 0;
    virtual void popToRootViewController() = 0;
};

// The base of the account screens: the shared look, the back link, the busy indicator, the
// fields the logic reads, and the keys. Return, Enter and Tab (not Shift+Tab) in a field are
// taken before Qt moves the focus and handed to the logic. Whenever the screen is hidden (a screen
// pushed over it, its window closed) its password fields are emptied, undo history and all; once
// it leaves the stack its logic ignores late completions. The view belongs to the screen.
class ZKAuthorizationController : public virtual ZKAuthorizationScreenPort {
  public:
    ZKAuthorizationController();
    ~ZKAuthorizationController() override;
    ZKAuthorizationController(const ZKAuthorizationController&) = delete;
    ZKAuthorizationController& operator=(const ZKAuthorizationController&) = delete;

    // The class name the settings window titles the screen by.
    virtual const char* className() const = 0;
    QWidget* view();

    // Held weakly; both must outlive the screen or be cleared first.
    ZKAuthorizationControllerDataSource* dataSource() const { return dataSource_; }
    void setDataSource(ZKAuthorizationControllerDataSource* dataSource) { dataSource_ = dataSource; }
    ZKAuthorizationNavigation* navigation() const { return navigation_; }
    void setNavigation(ZKAuthorizationNavigation* navigation) { navigation_ = navigation; }
    ZKNetworkUserSessionProtocol* userSession();

    // Image position: 2 image left of the title, 3 right, 4 below.
    void setBackButtonImage(const QIcon& image, unsigned position);
    const QIcon& backImage() const { return backImage_; }
    unsigned imagePosition() const { return imagePosition_; }

    // The stack's hooks.
    virtual void viewDidAppear();
    void viewWillDisappear(bool leavingStack);

    virtual ZKAuthorizationControllerLogic& logic() = 0;
    ZKAuthorizationSpinner* spinner() const { return spinner_; }
    QLineEdit* field(GUField field) const;

    // ZKAuthorizationScreenPort
    std::string text(GUField field) const override;
    void emptyField(GUField field) override;
    void focusField(GUField field) override;
    void clearFocus() override;
    void setBusy(bool busy) override;
    void setButtonEnabled(bool enabled) override;
    void popViewController() override;
    void popToRootViewController() override;

  protected:
    // Builds the screen's widgets on `root`, already coloured.
    virtual void buildView(QWidget* root) = 0;
    // A configured field: plain, or hidden entry on its own rounded back.
    ZKTextField* addTextField(QWidget* parent, GUField field, const char* placeholder);
    ZKTextField* addSecureField(QWidget* parent, GUField field, const char* placeholder, QWidget** back);
    ZKFlatButton* makeMainButton(QWidget* parent, const char* title);
    QPushButton* makeBackLink(QWidget* parent);
    QPushButton* makeLink(QWidget* parent, const char* title, Qt::Alignment alignment);
    QLabel* makeLabel(QWidget* parent, const char* text, const char* colorName, std::uint32_t defaultColor);
    void setMainButton(QAbstractButton* button);
    void emptySecretFields();
    // Runs `apply` (which sets named colours) now and again after every change of the look.
    void applyColors(std::function<void()> apply);

  private:
    class KeyFilter;
    void hookField(GUField field, QLineEdit* edit);

    ZKAuthorizationControllerDataSource* dataSource_ = nullptr;
    ZKAuthorizationNavigation* navigation_ = nullptr;
    QIcon backImage_;
    unsigned imagePosition_ = 0;
    QPointer<QWidget> view_;
    QPointer<ZKAuthorizationSpinner> spinner_;
    QPointer<QAbstractButton> mainButton_;
    std::map<GUField, QPointer<QLineEdit>> fields_;
    QPointer<QObject> keyFilter_; // a KeyFilter, child of the view
    std::vector<std::function<void()>> colorings_; // run while the view lives
};
