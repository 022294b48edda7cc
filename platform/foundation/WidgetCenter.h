#pragma once

// The desktop's widget centre: tells the widget host that every timeline of our widgets is out of
// date, so it asks for new ones. A broadcast: nobody need be listening. Main thread.
class WidgetCenter {
  public:
    virtual ~WidgetCenter() = default;
    virtual void reloadAllTimelines() = 0;

    // The process's centre; none until main sets one (then reload requests are only logged).
    static WidgetCenter* shared();
    static void setShared(WidgetCenter* center);
};
