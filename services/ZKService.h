#pragma once

#include <string>

// The maker's pages on three social networks. No network's own program is looked for, so every
// address is the network's web page (https).
class ZKService {
  public:
    virtual ~ZKService() = default;
    virtual std::string webUrlString() const { return {}; }
    virtual std::string urlSchemeString() const { return {}; }
    bool isAppInstaled() const { return false; }
    std::string baseUrlString() const { return isAppInstaled() ? urlSchemeString() : webUrlString(); }
    // The base followed directly by the text (the web roots end in "/").
    std::string urlWithLastComponents(const std::string& components) const {
        return baseUrlString() + components;
    }
};

class ZKFaceBookService : public ZKService {
  public:
    std::string webUrlString() const override { return "https://www.facebook.com/"; }
    std::string urlSchemeString() const override { return "fb://profile/"; }
};

class ZKTwitterService : public ZKService {
  public:
    std::string webUrlString() const override { return "https://twitter.com/"; }
    std::string urlSchemeString() const override { return "twitter:///user?screen_name="; }
};

class ZKYoutubeService : public ZKService {
  public:
    std::string webUrlString() const override { return "https://www.youtube.com/"; }
    std::string urlSchemeString() const override { return "youtube:///"; }
};
