#pragma once

// Which of the two deliverables this process is. Each main (and the widget plug-in's entry) sets it
// first, before anything reads the defaults or the app-group files: the shared model code takes
// its differences from here (which defaults file is the standard one, where the appearance is
// read, whether the app-group share writes and asks for widget reloads). App until set.
class ProcessRole {
  public:
    enum class Kind { App, Widget };

    static void set(Kind kind);
    static Kind current();

    // The app-group share's role flags: the app is the main device; no process is the watch app.
    static bool isMainDevice() { return current() == Kind::App; }
    static bool isWatchApp() { return false; }
    static bool isWidget() { return current() == Kind::Widget; }
};
