#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The fields a caller fills for a login, a sign-up or a change of password. Texts are normalised on
// the way in, and the password is turned into its hash at once: no plain password is ever kept.
class ZKAWSUserInfo {
  public:
    static ZKAWSUserInfo uiWithEmailPwd(std::string_view email, std::optional<std::string_view> password);

    const std::string& email() const { return email_; }
    // Lower case, then normalised.
    void setEmail(std::string_view email);
    // None for a record made with no password; empty text is hashed as zero bytes.
    const std::optional<std::string>& pswdHash() const { return pswdHash_; }
    void setPassword(std::optional<std::string_view> password);
    // Stored unchanged: for a hash that is already one.
    void setPswdHash(std::optional<std::string> hash) { pswdHash_ = std::move(hash); }
    const std::string& name() const { return name_; }
    void setName(std::string_view name);
    const std::string& country() const { return country_; }
    void setCountry(std::string_view country);
    bool subscribe() const { return subscribe_; }
    void setSubscribe(bool subscribe) { subscribe_ = subscribe; }

  private:
    std::string email_;
    std::optional<std::string> pswdHash_;
    std::string name_;
    std::string country_;
    bool subscribe_ = true;
};

// Removes every line feed, trims line breaks at both ends and keeps at most 254 UTF-16 units
// (never half of a surrogate pair).
std::string removeNewLinesAndCut(std::string_view text);
// The account service's password credential: the MD5 of the UTF-8 bytes up to the first NUL, as 32
// lower-case hex digits.
std::string MD5Digest(std::string_view text);
// Compares in time that depends only on the lengths, so a hash is not guessed byte by byte.
bool constantTimeEquals(std::string_view a, std::string_view b);
