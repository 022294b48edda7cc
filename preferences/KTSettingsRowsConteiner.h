#pragma once

#include "preferences/KTSettingsRowObject.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

class KTAppSettings;
class ZKAppWebsiteBlocker;

// Where the rows come from: the settings object (work types) and the blocker (its two lists).
class KTSettingsRowsConteinerDataSource {
  public:
    virtual ~KTSettingsRowsConteinerDataSource() = default;
    // Either may be null: its rows are then the filler rows alone.
    virtual KTAppSettings* settings() = 0;
    virtual ZKAppWebsiteBlocker* blocker() = 0;
};

// The rows of one section of the settings table, built from data: 0 General, 1 Intervals,
// 2 Notifications & Sounds, 3 Blocking; any other section has none. Fixed titles are localised,
// titles from data are kept as they are. The work types and the two block lists show at least 3, 4
// and 4 item rows: filler rows without a title follow the items, the first keyed
// "first_empty_row" when the list is empty. Every change of type or data source rebuilds at once.
class KTSettingsRowsConteiner {
  public:
    enum Section : std::int64_t { General = 0, Intervals = 1, NotificationsAndSounds = 2, Blocking = 3 };

    // Builds section 0 at once.
    KTSettingsRowsConteiner();

    std::int64_t type() const { return type_; }
    void setType(std::int64_t type);
    // Held weakly; cleared by its owner before it goes.
    KTSettingsRowsConteinerDataSource* dataSource() const { return dataSource_; }
    void setDataSource(KTSettingsRowsConteinerDataSource* dataSource);

    void updateWithCompletion(const std::function<void()>& completion = {});
    // Replaces the rows with a new list for the section, then calls the completion.
    void createRowsWithSettingsType(std::int64_t type, const std::function<void()>& completion = {});

    const std::vector<KTSettingsRowObject>& rows() const { return rows_; }
    std::size_t numberOfRows() const { return rows_.size(); }
    const KTSettingsRowObject& objectAtRow(std::size_t row) const { return rows_.at(row); }

  private:
    std::vector<KTSettingsRowObject> rows_;
    std::int64_t type_ = General;
    KTSettingsRowsConteinerDataSource* dataSource_ = nullptr;
};
