/*
 * Maps the state of an entry to the click link, symbol and colour the widget uses. The links are
 * function-local statics, so the references held in an EntryAction stay valid after the call.
 */
#include "widget/WidgetLinks.h"

namespace WidgetLinks {

const std::string& startWorkURL() {
    static const std::string link = "widget-deeplink://start-work";
    return link;
}
const std::string& pauseWorkURL() {
    static const std::string link = "widget-deeplink://pause-work";
    return link;
}
const std::string& startRestURL() {
    static const std::string link = "widget-deeplink://start-rest";
    return link;
}
const std::string& skipRestURL() {
    static const std::string link = "widget-deeplink://skip-rest";
    return link;
}

EntryAction actionFor(bool isActive, bool isRest) {
    // The colour follows the kind of interval alone, so starting or pausing does not change it.
    const char* colour = isRest ? "green_color" : "red_color";
    if (isActive)
        return isRest ? EntryAction{"multiply", skipRestURL(), colour}
                      : EntryAction{"pause", pauseWorkURL(), colour};
    return {"play", isRest ? startRestURL() : startWorkURL(), colour};
}

} // namespace WidgetLinks
