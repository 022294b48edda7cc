#pragma once

#include <string>

// The four links through which a click on the widget asks the app to act. Each is made once, on
// first use, and keeps its value.
namespace WidgetLinks {

const std::string& startWorkURL(); // "widget-deeplink://start-work"
const std::string& pauseWorkURL(); // "widget-deeplink://pause-work"
const std::string& startRestURL(); // "widget-deeplink://start-rest"
const std::string& skipRestURL();  // "widget-deeplink://skip-rest"

// What a click does for an entry's state, and how the view shows it.
struct EntryAction {
    const char* symbol;      // "pause", "multiply" or "play"
    const std::string& link; // one of the four above
    const char* stateColour; // the named colour: "green_color" for a break, else "red_color"
};
EntryAction actionFor(bool isActive, bool isRest);

} // namespace WidgetLinks
