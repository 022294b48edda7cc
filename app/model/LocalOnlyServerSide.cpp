/*
 * Turns down the four account requests through one helper, which ignores their arguments and
 * reports failure with a fixed error before the request returns.
 */
#include "app/model/LocalOnlyServerSide.h"

namespace {

void refuse(const ZKNetworkUserSessionProtocol::Completion& completion) {
    // A request may come without a completion; it then has no effect at all.
    if (completion)
        completion(false, ZKError{"LocalOnlyServerSide", 1, LocalOnlyServerSide::kNoServiceMessage});
}

} // namespace

void LocalOnlyServerSide::loginWithEmail(const std::string&, const std::string&, Completion completion) {
    refuse(completion);
}

void LocalOnlyServerSide::signUpWithEmail(const std::string&, const std::string&, const std::string&, bool,
                                          Completion completion) {
    refuse(completion);
}

void LocalOnlyServerSide::resetPasswordWithEmail(const std::string&, Completion completion) {
    refuse(completion);
}

void LocalOnlyServerSide::changePasswordFrom(const std::string&, const std::string&, Completion completion) {
    refuse(completion);
}
