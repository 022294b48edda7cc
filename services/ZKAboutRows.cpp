/*
 * Maps a table row number to its kind, action, height, texts and effect. The layout is fixed up to
 * row 10: title 0, actions 1 to 7, headers 8 and 10, follow-us buttons 9; applications start at
 * 11. The other functions build on kindOfRow and actionOfRow, which know nothing of the number of
 * applications, so callers must keep rows below rowCount.
 */
#include "services/ZKAboutRows.h"

#include "platform/foundation/Workspace.h"
#include "services/ZKNewsCenter.h"
#include "services/ZKOmbrelyn.h"
#include "services/ZKRate.h"

#include <algorithm>
#include <array>

namespace ZKAboutRows {

namespace {

constexpr std::size_t kFirstAppRow = 11;
constexpr double kHidden = 0.001;

struct ActionRow {
    const char* image;
    const char* title;
    Action action;
};
// Row r uses entry r − 1, so the order here is the order on screen. heightOfRow names rows 1, 3
// and 4 by number for FAQ, Rate and Website; moving an entry means changing those too.
constexpr std::array<ActionRow, numberOfCellsInTheFirstSection> kActions{{
    {"help", "F.A.Q.", Action::FAQ},
    {"support", "Support", Action::Support},
    {"rate", "Rate the App", Action::Rate},
    {"site", "Website", Action::Website},
    {"news_mac", "News & Offers", Action::News},
    {"terms_of_use", "Terms of Use (about)", Action::Terms},
    {"privacy", "Privacy Policy (about)", Action::Privacy},
}};

bool isActionRow(std::size_t row) {
    return row >= 1 && row <= numberOfCellsInTheFirstSection;
}

} // namespace

std::size_t rowCount(std::size_t apps) {
    // The 3 are the title, the "Follow us" header and its buttons. No applications give 10 rows;
    // two give 7 + 3 + 2 + 1 = 13.
    return numberOfCellsInTheFirstSection + 3 + apps + (apps > 0 ? 1 : 0);
}

Kind kindOfRow(std::size_t row) {
    if (row == 0) return Kind::Title;
    if (isActionRow(row)) return Kind::Action;
    if (row == 8 || row == 10) return Kind::Header;
    if (row == 9) return Kind::FollowUs;
    return Kind::App;
}

Action actionOfRow(std::size_t row) {
    if (isActionRow(row)) return kActions[row - 1].action;
    return row >= kFirstAppRow ? Action::App : Action::None;
}

std::size_t appIndexOfRow(std::size_t row) {
    // The row must be 11 or more; a smaller one wraps round to a huge unsigned index.
    return row - kFirstAppRow;
}

bool shouldSelectRow(std::size_t row) {
    return actionOfRow(row) != Action::None;
}

double heightOfRow(std::size_t row, ZKAboutWindowControllerDelegate* delegate) {
    switch (kindOfRow(row)) {
    case Kind::Title:
        return 80;
    case Kind::Header:
        return 32;
    case Kind::FollowUs:
        return 58;
    case Kind::App:
        return 60;
    case Kind::Action:
        break;
    }
    // The defaults differ: the FAQ row shows only when the delegate answers and agrees, while Rate
    // and Website show unless it answers and declines.
    bool shown = true;
    if (row == 1)
        shown = delegate && delegate->respondsToShowFAQ() && delegate->aboutWindowControllerShowFAQ();
    else if (row == 3)
        shown = !delegate || !delegate->respondsToShowRateTheApp() || delegate->aboutWindowControllerShowRateTheApp();
    else if (row == 4)
        shown = !delegate || !delegate->respondsToShowWebSite() || delegate->aboutWindowControllerShowWebSite();
    return shown ? 34 : kHidden;
}

double fittedWindowHeight(std::size_t apps, ZKAboutWindowControllerDelegate* delegate, double chrome) {
    // At most 13 rows count, which ends with the second application. With two applications and no
    // delegate the sum is 80 + 0.001 + 6 × 34 + 32 + 58 + 32 + 2 × 60 = 526.001, before the chrome
    // and the 30.
    const std::size_t rows = std::min(rowCount(apps), numberOfCellsInTheFirstSection + 6);
    double sum = 0;
    for (std::size_t row = 0; row < rows; ++row)
        sum += heightOfRow(row, delegate);
    return sum + chrome + 30;
}

std::string imageNameOfRow(std::size_t row) {
    return isActionRow(row) ? kActions[row - 1].image : "";
}

std::string titleOfRow(std::size_t row) {
    if (isActionRow(row)) return kActions[row - 1].title;
    if (row == 8) return "Follow us";
    if (row == 10) return "Our other apps";
    return {};
}

bool performRow(std::size_t row, const Context& context) {
    const auto open = [](const std::optional<std::string>& url) { return url && openUrl(*url); };
    switch (actionOfRow(row)) {
    case Action::None:
        return false;
    case Action::FAQ:
        return open(ZKOmbrelyn::FAQURL());
    case Action::Support:
        return ZKOmbrelyn::supportWithCustomAppName(context.appName, context.appVersion);
    case Action::Rate:
        // Without a ratings address nothing is opened; with one, the answer is true whatever
        // becomes of the opening.
        if (!context.rate || !context.rate->ratingsURL()) return false;
        context.rate->openRatingsPageInAppStore();
        return true;
    case Action::Website:
        return open(ZKOmbrelyn::urlWithType(3));
    case Action::News:
        return context.newsCenter && context.newsCenter->openNewsWindowFrom("About");
    case Action::Terms:
        return open(ZKOmbrelyn::termOfUseURL());
    case Action::Privacy:
        return open(ZKOmbrelyn::privacyPolicyURL());
    case Action::App:
        // An empty appStoreUrl function is tested first, since calling it would throw.
        return context.appStoreUrl && open(context.appStoreUrl(appIndexOfRow(row)));
    }
    return false;
}

} // namespace ZKAboutRows
