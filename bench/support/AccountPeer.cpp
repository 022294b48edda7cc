// The fake account service on 127.0.0.1 for a bench that runs the application itself:
//   trellune_bench_account_peer AUTHORITY_PEM EMAIL PASSWORD
// writes its test authority to AUTHORITY_PEM (the settings' "CAFile"), holds one account, prints
// "<host:port> <account token> <change-password token> <delete-account token>" on a line, then the
// path of every request as it comes (never its fields: they carry the password's hash), and ends
// when its standard input closes.
#include "sync/ZKAWSUserInfo.h"
#include "tests/peers/FakeAccountService.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <string>
#include <thread>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s AUTHORITY_PEM EMAIL PASSWORD\n", argv[0]);
        return 2;
    }
    TestCertificateAuthority authority;
    authority.writePem(argv[1]);
    FakeAccountService service(authority);
    service.addAccount(argv[2], MD5Digest(argv[3]));
    const FakeAccountService::Tokens& tokens = service.tokens();
    std::cout << service.host() << ' ' << tokens.account << ' ' << tokens.changePassword << ' '
              << tokens.deleteAccount << std::endl;

    std::atomic<bool> inputClosed = false;
    std::thread watcher([&] {
        std::string ignored;
        while (std::getline(std::cin, ignored)) {
        }
        inputClosed = true;
    });
    std::size_t shown = 0;
    while (!inputClosed) {
        const auto lines = service.lines();
        for (; shown < lines.size(); ++shown)
            std::cout << lines[shown].path << std::endl;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    watcher.join();
    return 0;
}
