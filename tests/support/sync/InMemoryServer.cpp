/*
 * Answers a device's account and sync requests from the plain fields of a shared InMemoryServer.
 * Requests that take a completion go through later(), so their checks and effects run when the
 * answer comes, against the server's state at that moment. Devices notice each other through
 * changeMarker: a stored upload raises it, and marker_ keeps the value this device last loaded or
 * stored. load() and saveData() compare the two to tell whether the copy moved on.
 */
#include "tests/support/sync/InMemoryServer.h"

#include "platform/foundation/Scheduler.h"

namespace {
ZKError serverError(long code, const std::string& message) {
    return ZKError{"InMemoryServer", code, message};
}
} // namespace

void InMemoryServerSide::later(std::function<void()> answer) {
    // The answers capture a raw this, so they run only while alive_ exists. When the device is
    // destroyed first, its pending answers are dropped and neither completion nor failure is
    // called.
    Scheduler::main().postDelayed(server_.answerDelay, [alive = std::weak_ptr(alive_), answer] {
        if (alive.lock()) answer();
    });
}

void InMemoryServerSide::loginWithEmail(const std::string& email, const std::string& password,
                                        Completion completion) {
    ZKAbstractServerSide::loginWithEmail(email, password, completion);
    later([this, email, password, completion] {
        auto account = server_.accounts.find(email);
        if (account == server_.accounts.end() || account->second != password)
            return completion(false, serverError(6, "Wrong e-mail or password"));
        email_ = email;
        completion(true, std::nullopt);
    });
}

void InMemoryServerSide::signUpWithEmail(const std::string& email, const std::string& userName,
                                         const std::string& password, bool subscription,
                                         Completion completion) {
    ZKAbstractServerSide::signUpWithEmail(email, userName, password, subscription, completion);
    later([this, email, password, completion] {
        // emplace() leaves an existing entry alone, so a refused sign-up changes neither the
        // stored password nor who is logged in.
        if (!server_.accounts.emplace(email, password).second)
            return completion(false, serverError(2, "The account exists"));
        email_ = email;
        completion(true, std::nullopt);
    });
}

void InMemoryServerSide::resetPasswordWithEmail(const std::string& email, Completion completion) {
    later([this, email, completion] {
        const bool known = server_.accounts.count(email) > 0;
        completion(known, known ? std::nullopt : std::optional(serverError(6, "Unknown e-mail")));
    });
}

void InMemoryServerSide::changePasswordFrom(const std::string& oldPassword, const std::string& newPassword,
                                            Completion completion) {
    later([this, oldPassword, newPassword, completion] {
        // email_ is read when the answer comes, not when the change was asked for, so a logout in
        // between makes this look up an empty e-mail.
        auto account = server_.accounts.find(email_);
        if (account == server_.accounts.end() || account->second != oldPassword)
            return completion(false, serverError(7, "Wrong password"));
        account->second = newPassword;
        completion(true, std::nullopt);
    });
}

void InMemoryServerSide::logOut() {
    email_.clear();
    ZKAbstractServerSide::logOut();
}

void InMemoryServerSide::resetSyncInfo() {
    // An empty marker equals no changeMarker, not even 0: the next load fetches the copy, and a
    // conditional upload is refused until a load has set the marker.
    marker_.reset();
    ZKAbstractServerSide::resetSyncInfo();
}

void InMemoryServerSide::saveData(Data data, std::uint64_t version, Block completion, FailedBlock failed) {
    later([this, data = std::move(data), version, completion, failed, generation = sessionGeneration()] {
        if (server_.failUploads > 0) {
            --server_.failUploads;
            return failed(serverError(13, "Upload failed"));
        }
        // Two devices at marker 4 both upload: the first raises changeMarker to 5, the second
        // still holds 4 and gets error 18.
        if (server_.conditionalUploads && marker_ != server_.changeMarker)
            return failed(serverError(18, "The copy changed since it was loaded"));
        server_.data = data;
        server_.version = version;
        ++server_.changeMarker;
        // The copy stays stored even when the session ended meanwhile. Only the marker is
        // withheld, so the new session has to load before a conditional upload.
        if (generation == sessionGeneration()) marker_ = server_.changeMarker;
        ++server_.uploadCount;
        completion();
    });
}

void InMemoryServerSide::load(bool conditional, LoadedBlock completion, Block nothingToLoad,
                              FailedBlock failed) {
    later([this, conditional, completion, nothingToLoad, failed, generation = sessionGeneration()] {
        // Counts failed and unchanged answers too, while uploadCount counts stored uploads only.
        ++server_.loadCount;
        if (server_.failLoads > 0) {
            --server_.failLoads;
            return failed(serverError(14, "Load failed"));
        }
        // Without a nothingToLoad block, as from the two-argument loadData(), an unchanged copy is
        // delivered again.
        if (conditional && marker_ == server_.changeMarker && nothingToLoad) return nothingToLoad();
        if (server_.data && server_.failDecodes > 0) {
            --server_.failDecodes;
            return failed(serverError(17, "Decompression failed"));
        }
        // A session begun since the request has not seen this copy.
        if (generation == sessionGeneration()) marker_ = server_.changeMarker;
        // An empty server answers with no data and kNone. The marker is set by then, which lets
        // this device make the first upload.
        completion(server_.data, server_.data ? server_.version : kNone);
    });
}

void InMemoryServerSide::loadData(LoadedBlock completion, FailedBlock failed) {
    load(true, std::move(completion), {}, std::move(failed));
}

void InMemoryServerSide::loadData(LoadedBlock completion, Block nothingToLoad, FailedBlock failed) {
    load(true, std::move(completion), std::move(nothingToLoad), std::move(failed));
}

void InMemoryServerSide::allDataLoadData(LoadedBlock completion, Block nothingToLoad, FailedBlock failed) {
    load(false, std::move(completion), std::move(nothingToLoad), std::move(failed));
}
