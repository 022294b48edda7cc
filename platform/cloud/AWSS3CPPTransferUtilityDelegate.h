#pragma once

#include <functional>
#include <string>

// Source of the identity that the private transfers reach the object store with.
class AWSS3CPPTransferUtilityDelegate {
  public:
    using IdentityCompletion = std::function<void(const std::string& identityId, const std::string& token)>;

    virtual ~AWSS3CPPTransferUtilityDelegate() = default;
    // Calls `completion` exactly once, on any thread: with the identity id and the identity
    // service's token for it, or with two empty strings when there is no identity.
    virtual void refreshIdentityIdAndToken(IdentityCompletion completion) = 0;
};
