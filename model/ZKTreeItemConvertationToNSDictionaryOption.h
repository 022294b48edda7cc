#pragma once

#include <string>
#include <utility>

// How an item is rebuilt from a stored dictionary. Passed down unchanged to held items and
// children. The name says which storage layout is being read ("standard", or a storage-version
// name such as "Pomodoro_StorageVersion-2.0") for the classes that read older layouts.
class ZKTreeItemConvertationToNSDictionaryOption {
  public:
    // The standard options.
    ZKTreeItemConvertationToNSDictionaryOption() = default;
    ZKTreeItemConvertationToNSDictionaryOption(std::string optionName,
                                               bool shouldUseStandardPropertiesConfiguration,
                                               bool shouldUseStandardChildsConfiguration,
                                               bool shouldRemoveAllChildsBeforeConfigureNew,
                                               bool shouldUseDefaultValues, bool shouldUpdateID)
        : useStandardProperties_(shouldUseStandardPropertiesConfiguration),
          useStandardChilds_(shouldUseStandardChildsConfiguration),
          removeAllChildsBeforeConfigureNew_(shouldRemoveAllChildsBeforeConfigureNew),
          useDefaultValues_(shouldUseDefaultValues), updateID_(shouldUpdateID),
          optionName_(std::move(optionName)) {}

    static ZKTreeItemConvertationToNSDictionaryOption standard() { return {}; }
    static const char* standardName() { return "standard"; }

    // Whether persisted keys are read from the dictionary.
    bool shouldUseStandardPropertiesConfiguration() const { return useStandardProperties_; }
    void setShouldUseStandardPropertiesConfiguration(bool use) { useStandardProperties_ = use; }
    // Carried and copied only; nothing reads it.
    bool shouldUseStandardChildsConfiguration() const { return useStandardChilds_; }
    void setShouldUseStandardChildsConfiguration(bool use) { useStandardChilds_ = use; }
    // Carried and copied only; nothing reads it.
    bool shouldRemoveAllChildsBeforeConfigureNew() const { return removeAllChildsBeforeConfigureNew_; }
    void setShouldRemoveAllChildsBeforeConfigureNew(bool remove) {
        removeAllChildsBeforeConfigureNew_ = remove;
    }
    // Whether a missing dictionary resets the item to its defaults.
    bool shouldUseDefaultValues() const { return useDefaultValues_; }
    void setShouldUseDefaultValues(bool use) { useDefaultValues_ = use; }
    // Whether the dictionary's "id" replaces the item's id.
    bool shouldUpdateID() const { return updateID_; }
    void setShouldUpdateID(bool update) { updateID_ = update; }
    const std::string& optionName() const { return optionName_; }
    void setOptionName(std::string name) { optionName_ = std::move(name); }

  private:
    bool useStandardProperties_ = true;
    bool useStandardChilds_ = true;
    bool removeAllChildsBeforeConfigureNew_ = true;
    bool useDefaultValues_ = true;
    bool updateID_ = true;
    std::string optionName_ = standardName();
};
