#pragma once

// Developer settings of the maker's framework: the about window asks whether to title itself.
class ZKDevAppSettings {
  public:
    static bool aboutView_NeedShowTitle() { return true; }
};

class ZKiOSDevAppSettings : public ZKDevAppSettings {};
class ZKOSXDevAppSettings : public ZKDevAppSettings {};
