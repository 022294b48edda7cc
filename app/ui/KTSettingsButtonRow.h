#pragma once

#include <QWidget>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

class KTSettingsButtonRow;
class QComboBox;

class KTSettingsButtonRowDelegate {
  public:
    virtual ~KTSettingsButtonRowDelegate() = default;
    // The user chose the item at `index` of the row's pop-up button.
    virtual void cellButtonDidPressed(KTSettingsButtonRow& row, std::size_t index) = 0;
};

// A settings row whose value is picked from a pop-up button; the row key is its identifier.
class KTSettingsButtonRow : public QWidget {
    Q_OBJECT

  public:
    explicit KTSettingsButtonRow(QWidget* parent = nullptr);

    QComboBox* button() const { return button_; }
    const std::string& identifier() const { return identifier_; }
    void setIdentifier(std::string identifier) { identifier_ = std::move(identifier); }
    // Stored only.
    const std::string& titleValue() const { return titleValue_; }
    void setTitleValue(std::string title) { titleValue_ = std::move(title); }
    // The pop-up's item titles, shown as plain text; setting them replaces the items.
    std::vector<std::string> itemsArray() const;
    void setItemsArray(const std::vector<std::string>& titles);
    std::size_t selectedIndex() const { return selectedIndex_; }
    // Stores the index and selects that item (none when it is out of range).
    void setSelectedIndex(std::size_t index);
    // Not owned; its owner clears it before letting go.
    void setDelegate(KTSettingsButtonRowDelegate* delegate) { delegate_ = delegate; }

  private:
    void didSelectButtonValue(int index);

    QComboBox* button_;
    std::string identifier_;
    std::string titleValue_;
    std::size_t selectedIndex_ = 0;
    KTSettingsButtonRowDelegate* delegate_ = nullptr;
};
