#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

class ZKNewsCenter;
class ZKRate;

// What the about window's owner decides: whether three of its action rows show. Each operation
// is asked only when its responds…() answers true; otherwise the row's default holds.
class ZKAboutWindowControllerDelegate {
  public:
    virtual ~ZKAboutWindowControllerDelegate() = default;
    virtual bool respondsToShowRateTheApp() const { return false; }
    virtual bool aboutWindowControllerShowRateTheApp() { return true; }
    virtual bool respondsToShowFAQ() const { return false; }
    virtual bool aboutWindowControllerShowFAQ() { return false; }
    virtual bool respondsToShowWebSite() const { return false; }
    virtual bool aboutWindowControllerShowWebSite() { return true; }
};

// The rows of the about window's table: a title, seven actions, "Follow us" and its buttons, then
// with n other applications a header and one row each. Heights are in points; a hidden action row
// keeps its place with 0.001.
namespace ZKAboutRows {

inline constexpr std::size_t numberOfCellsInTheFirstSection = 7;

enum class Kind { Title, Action, Header, FollowUs, App };
// What selecting a row does.
enum class Action { None, FAQ, Support, Rate, Website, News, Terms, Privacy, App };

std::size_t rowCount(std::size_t apps);
Kind kindOfRow(std::size_t row);
Action actionOfRow(std::size_t row);
// The other-apps entry a row shows (row − 11).
std::size_t appIndexOfRow(std::size_t row);
bool shouldSelectRow(std::size_t row);
// The delegate may be null (every default holds).
double heightOfRow(std::size_t row, ZKAboutWindowControllerDelegate* delegate);
// The window's height: the first rows up to the first two applications, plus the frame's chrome
// (frame height minus content height) and 30 points; the rest is reached by scrolling.
double fittedWindowHeight(std::size_t apps, ZKAboutWindowControllerDelegate* delegate, double chrome);
// The action rows' image names and title keys (rows 1 to 7); headers' title keys (rows 8, 10).
std::string imageNameOfRow(std::size_t row);
std::string titleOfRow(std::size_t row);

// Where selecting a row leads. Pages and mails open through the shared URL opener.
struct Context {
    ZKRate* rate = nullptr;
    ZKNewsCenter* newsCenter = nullptr;
    std::string appName;
    std::string appVersion;
    // The store page of the other-apps entry at an index; none when it has none.
    std::function<std::optional<std::string>(std::size_t index)> appStoreUrl;
};
// Does what the row's action does; false when it has none or nothing was opened.
bool performRow(std::size_t row, const Context& context);

} // namespace ZKAboutRows
