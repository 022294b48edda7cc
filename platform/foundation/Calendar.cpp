/*
 * Does date arithmetic, formatting and parsing on ICU for instants in seconds. Most operations on
 * an instant go through Impl::readAt(), which refuses non-dates, takes the lock, sets the one
 * shared ICU calendar to the instant and then runs the given read. That calendar is scratch state:
 * its time means nothing once the lock is released. Formatting and parsing build a formatter for
 * each call instead. current() caches a calendar made from the overrides and the environment;
 * setting an override drops the cache, while holders of the old pointer keep their calendar
 * unchanged.
 */
#include "platform/foundation/Calendar.h"

#include <cmath>
#include <cstdlib>
#include <mutex>
#include <strings.h>
#include <unicode/datefmt.h>
#include <unicode/gregocal.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/tzfmt.h>

namespace {

// ICU counts milliseconds, this class seconds; instants cross between them through this pair.
UDate toUDate(double t) {
    return t * 1000.0;
}
double fromUDate(UDate d) {
    return d / 1000.0;
}

UCalendarDateFields field(CalendarUnit unit) {
    switch (unit) {
    case CalendarUnit::Minute:
        return UCAL_MINUTE;
    case CalendarUnit::Hour:
        return UCAL_HOUR_OF_DAY;
    case CalendarUnit::Day:
        return UCAL_DATE;
    case CalendarUnit::Week:
        return UCAL_WEEK_OF_YEAR;
    case CalendarUnit::Month:
        return UCAL_MONTH;
    case CalendarUnit::Year:
        return UCAL_YEAR;
    }
    // Reached just for a number outside the enum, which then counts as days.
    return UCAL_DATE;
}

icu::DateFormat::EStyle icuStyle(DateStyle style) {
    switch (style) {
    case DateStyle::None:
        return icu::DateFormat::kNone;
    case DateStyle::Short:
        return icu::DateFormat::kShort;
    case DateStyle::Medium:
        return icu::DateFormat::kMedium;
    case DateStyle::Long:
        return icu::DateFormat::kLong;
    case DateStyle::Full:
        return icu::DateFormat::kFull;
    }
    return icu::DateFormat::kNone;
}

std::string utf8(const icu::UnicodeString& text) {
    std::string out;
    return text.toUTF8String(out);
}

// One mutex covers the overrides and the cached calendar together, so current() cannot cache a
// calendar built from a value that a setter is replacing.
struct Overrides {
    std::mutex mutex;
    std::optional<std::string> zone, locale;
    std::optional<int> firstWeekday;
    std::shared_ptr<const Calendar> current; // reset whenever an override changes
};

Overrides& overrides() {
    static Overrides o;
    return o;
}

// The member pointer picks the override to write; storing it and dropping the cached calendar
// happen under one lock, so no caller gets the old calendar after the setter returns.
template <typename T> void setOverride(std::optional<T> Overrides::*member, std::optional<T> value) {
    Overrides& o = overrides();
    std::lock_guard lock(o.mutex);
    o.*member = std::move(value);
    o.current.reset();
}

// The region decides: "en_GB" gives Monday (2), "en_US" Sunday (1). Sunday also stands in when ICU
// cannot make the calendar.
int localeFirstWeekday(const std::string& localeId) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Calendar> c(icu::Calendar::createInstance(icu::Locale(localeId.c_str()), status));
    return U_SUCCESS(status) ? c->getFirstDayOfWeek(status) : UCAL_SUNDAY;
}

// The ICU script subtag a POSIX modifier names ("sr_RS.UTF-8@latin", in any case); empty for
// other modifiers.
std::string scriptOfModifier(const std::string& modifier) {
    static const std::pair<const char*, const char*> scripts[] = {
        {"latin", "Latn"}, {"cyrillic", "Cyrl"}, {"devanagari", "Deva"}};
    for (const auto& [name, script] : scripts)
        if (strcasecmp(modifier.c_str(), name) == 0) return script;
    return {};
}

// The ICU form of the first locale set in the environment among `variables` (POSIX form,
// "en_GB.UTF-8", "sr_RS@latin"); ICU's default locale when none is. "C" and "POSIX" are ICU's
// "en_US_POSIX".
std::string environmentLocale(std::initializer_list<const char*> variables) {
    for (const char* variable : variables) {
        const char* value = std::getenv(variable);
        // A variable set to empty text counts as unset, and the next one is asked.
        if (!value || !*value) continue;
        std::string id(value);
        // Cutting at the encoding or modifier first lets "C.UTF-8" count as "C" below.
        const std::string name = id.substr(0, id.find_first_of(".@"));
        if (name == "C" || name == "POSIX") return "en_US_POSIX";
        const std::size_t at = id.find('@');
        if (const std::string script = at == std::string::npos ? "" : scriptOfModifier(id.substr(at + 1));
            !script.empty()) {
            // ICU wants the script between language and region: "sr_RS.UTF-8@latin" has the name
            // "sr_RS" and becomes "sr_Latn_RS"; without a region, "sr@latin" becomes "sr_Latn".
            const std::size_t underscore = name.find('_');
            id = name.substr(0, underscore) + "_" + script +
                 (underscore == std::string::npos ? "" : name.substr(underscore));
        }
        // Without a known script the id still carries its encoding, which canonicalising removes:
        // "en_GB.UTF-8" becomes "en_GB". A bogus result moves on to the next variable.
        const icu::Locale locale = icu::Locale::createCanonical(id.c_str());
        if (!locale.isBogus()) return locale.getName();
    }
    return icu::Locale::getDefault().getName();
}

std::string hostZoneId() {
    // Asks the host itself rather than taking ICU's default zone, which ICU keeps once it has been
    // set.
    std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::detectHostTimeZone());
    icu::UnicodeString id;
    return utf8(zone->getID(id));
}

} // namespace

struct Calendar::Impl {
    std::string zoneId;
    std::string localeId;
    // In 1..7; the constructor replaces other values.
    int firstWeekday;
    std::unique_ptr<icu::TimeZone> zone; // never changed; formatters clone it
    std::mutex mutex;                    // guards `calendar`, whose time every operation sets
    std::unique_ptr<icu::GregorianCalendar> calendar;

    // `read` of the calendar set to t, under the lock; `none` for no date, which ICU would read as
    // some date of its own.
    template <class R, class Read> R readAt(double t, R none, Read read) {
        if (!isDate(t)) return none;
        // The mutex is not recursive, so `read` must work on the Impl it is given and never call a
        // public Calendar operation that locks again.
        std::lock_guard lock(mutex);
        at(t);
        return read(*this);
    }
    // The calendar set to t, for the caller to read or move while it holds the lock.
    icu::GregorianCalendar& at(double t) {
        UErrorCode status = U_ZERO_ERROR;
        calendar->setTime(toUDate(t), status);
        return *calendar;
    }
    double time() {
        UErrorCode status = U_ZERO_ERROR;
        return fromUDate(calendar->getTime(status));
    }
    int get(UCalendarDateFields f) {
        UErrorCode status = U_ZERO_ERROR;
        return calendar->get(f, status);
    }
    // Needs the calendar already set to the wanted day and the lock held. ICU works the instant
    // out again from the changed fields when time() asks. Where a clock change skips midnight,
    // 0:00 resolves to the moment after the gap, the first of that day.
    double startOfDayOfCalendar() {
        calendar->set(UCAL_HOUR_OF_DAY, 0);
        calendar->set(UCAL_MINUTE, 0);
        calendar->set(UCAL_SECOND, 0);
        calendar->set(UCAL_MILLISECOND, 0);
        return time();
    }

    // A formatter in this zone and with this first weekday, on the locale's own calendar system.
    std::unique_ptr<icu::SimpleDateFormat> formatter(const std::string& pattern, const std::string& locale) {
        UErrorCode status = U_ZERO_ERROR;
        auto f = std::make_unique<icu::SimpleDateFormat>(icu::UnicodeString::fromUTF8(pattern),
                                                         icuLocale(locale), status);
        if (U_FAILURE(status)) return nullptr;
        // getCalendar() gives a read-only view of the formatter's own calendar, so a clone is
        // changed and handed back. Both adopt calls take ownership, hence the cloned zone and no
        // delete here. The first weekday matters to week-based pattern letters such as "w".
        icu::Calendar* c = f->getCalendar()->clone();
        c->adoptTimeZone(zone->clone());
        c->setFirstDayOfWeek(UCalendarDaysOfWeek(firstWeekday));
        f->adoptCalendar(c);
        return f;
    }
    icu::Locale icuLocale(const std::string& id) const {
        return icu::Locale((id.empty() ? localeId : id).c_str());
    }
};

std::shared_ptr<const Calendar> Calendar::current() {
    Overrides& o = overrides();
    // Held while the calendar is built, so threads that arrive together share one. Nothing called
    // from here may use the override setters or messagesLocaleId(), which take the same mutex.
    std::lock_guard lock(o.mutex);
    if (!o.current) {
        // Dates, numbers and the first weekday follow the user's formats, as desktop programs do.
        std::string locale = o.locale ? *o.locale : environmentLocale({"LC_ALL", "LC_TIME", "LANG"});
        // Follows the locale chosen above, even an overridden one: pinning just "en_GB" also makes
        // weeks start on Monday.
        int weekday = o.firstWeekday ? *o.firstWeekday : localeFirstWeekday(locale);
        o.current = std::make_shared<const Calendar>(o.zone ? *o.zone : hostZoneId(), weekday, locale);
    }
    return o.current;
}

std::string Calendar::messagesLocaleId() {
    Overrides& o = overrides();
    std::lock_guard lock(o.mutex);
    // Worked out anew at each call, unlike current(); one locale override pins both texts and
    // formats.
    return o.locale ? *o.locale : environmentLocale({"LC_ALL", "LC_MESSAGES", "LANG"});
}

void Calendar::setTimeZoneOverride(std::optional<std::string> zoneId) {
    setOverride(&Overrides::zone, zoneId);
}
void Calendar::setFirstWeekdayOverride(std::optional<int> weekday) {
    setOverride(&Overrides::firstWeekday, weekday);
}
void Calendar::setLocaleOverride(std::optional<std::string> localeId) {
    setOverride(&Overrides::locale, localeId);
}

Calendar::Calendar(const std::string& zoneId, int firstWeekday, std::string localeId)
    : impl_(std::make_unique<Impl>()) {
    Impl& d = *impl_;
    d.zone.reset(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(zoneId)));
    icu::UnicodeString id;
    // Reads the id back from the zone ICU made, which may differ from the text passed in: "GMT+3"
    // becomes "GMT+03:00".
    d.zoneId = utf8(d.zone->getID(id));
    d.localeId = std::move(localeId);
    // Values such as 0 or 8 become Sunday, which startOfWeek() relies on for its remainder.
    d.firstWeekday =
        firstWeekday >= UCAL_SUNDAY && firstWeekday <= UCAL_SATURDAY ? firstWeekday : UCAL_SUNDAY;
    UErrorCode status = U_ZERO_ERROR;
    // icuLocale({}) reads localeId, so that must be set before this. The calendar starts with the
    // locale's own first weekday, which the next line replaces.
    d.calendar = std::make_unique<icu::GregorianCalendar>(d.zone->clone(), d.icuLocale({}), status);
    d.calendar->setFirstDayOfWeek(UCalendarDaysOfWeek(d.firstWeekday));
}

Calendar::~Calendar() = default;

const std::string& Calendar::timeZoneId() const {
    return impl_->zoneId;
}
int Calendar::firstWeekday() const {
    return impl_->firstWeekday;
}
const std::string& Calendar::localeId() const {
    return impl_->localeId;
}

int Calendar::secondsFromGMT(double t) const {
    // ICU keeps the standard offset and the daylight-saving part apart, in milliseconds: London in
    // July is 0 + 3,600,000, giving 3600.
    return impl_->readAt(t, 0,
                         [](Impl& d) { return (d.get(UCAL_ZONE_OFFSET) + d.get(UCAL_DST_OFFSET)) / 1000; });
}

std::optional<std::string> Calendar::timeZoneIdForAbbreviation(const std::string& abbreviation) const {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::TimeZoneFormat> format(
        icu::TimeZoneFormat::createInstance(impl_->icuLocale({}), status));
    if (U_FAILURE(status)) return std::nullopt;
    const icu::UnicodeString text = icu::UnicodeString::fromUTF8(abbreviation);
    icu::ParsePosition position(0);
    // Tz-database abbreviations too: the locale's own names lack many ("CEST", "AEST").
    std::unique_ptr<icu::TimeZone> zone(format->parse(
        UTZFMT_STYLE_SPECIFIC_SHORT, text, position,
        UTZFMT_PARSE_OPTION_TZ_DATABASE_ABBREVIATIONS | UTZFMT_PARSE_OPTION_ALL_STYLES, nullptr));
    // The parser is content with a match at the start of the text; requiring the position to reach
    // the end refuses an abbreviation with anything after it.
    if (!zone || position.getIndex() != text.length()) return std::nullopt;
    icu::UnicodeString id;
    return utf8(zone->getID(id));
}

DateComponents Calendar::components(double t) const {
    return impl_->readAt(t, DateComponents{}, [](Impl& d) {
        // The extended year runs through zero without eras (0 is 1 BC), and date() sets the same
        // field, so years before 1 survive the round trip. ICU months start at 0, hence the + 1.
        return DateComponents{d.get(UCAL_EXTENDED_YEAR), d.get(UCAL_MONTH) + 1, d.get(UCAL_DATE),
                              d.get(UCAL_HOUR_OF_DAY),   d.get(UCAL_MINUTE),    d.get(UCAL_SECOND),
                              d.get(UCAL_DAY_OF_WEEK)};
    });
}

double Calendar::date(const DateComponents& c) const {
    if (c == DateComponents{}) return kNoDate;
    std::lock_guard lock(impl_->mutex);
    icu::GregorianCalendar& cal = *impl_->calendar;
    // Drops what the last operation left, milliseconds included; otherwise the result would carry
    // a stray fraction of a second.
    cal.clear();
    cal.set(UCAL_EXTENDED_YEAR, c.year);
    // Month 13 goes in as 12, one past ICU's December (11), and the lenient calendar rolls it into
    // the next January.
    cal.set(UCAL_MONTH, c.month - 1);
    cal.set(UCAL_DATE, c.day);
    cal.set(UCAL_HOUR_OF_DAY, c.hour);
    cal.set(UCAL_MINUTE, c.minute);
    cal.set(UCAL_SECOND, c.second);
    return impl_->time();
}

double Calendar::adding(CalendarUnit unit, int value, double t) const {
    return impl_->readAt(t, kNoDate, [&](Impl& d) {
        UErrorCode status = U_ZERO_ERROR;
        // The day is cut to the month's end at each call, so steps do not add up: in a common year
        // 31 Jan plus 1 month twice is 28 Mar, but plus 2 months is 31 Mar. Repeating dates should
        // be counted from the first one.
        d.calendar->add(field(unit), value, status);
        return d.time();
    });
}

long Calendar::difference(CalendarUnit unit, double from, double to) const {
    // readAt() checks just the instant it sets, so the other end is checked here.
    if (!isDate(to)) return 0;
    return impl_->readAt(from, 0L, [&](Impl& d) {
        UErrorCode status = U_ZERO_ERROR;
        // Counts completed units: 31 Jan to 1 Mar is 1 month. ICU moves the calendar forward while
        // counting, which does no harm because the next operation sets it anew.
        return long(d.calendar->fieldDifference(toUDate(to), field(unit), status));
    });
}

double Calendar::startOfDay(double t) const {
    return impl_->readAt(t, kNoDate, [](Impl& d) { return d.startOfDayOfCalendar(); });
}

double Calendar::startOfWeek(double t) const {
    return impl_->readAt(t, kNoDate, [](Impl& d) {
        UErrorCode status = U_ZERO_ERROR;
        // Days since the first weekday; the + 7 keeps the remainder from going negative. With
        // Monday (2) first, Sunday (1) gives (1 - 2 + 7) % 7 = 6 and Monday gives 0.
        int back = (d.get(UCAL_DAY_OF_WEEK) - d.firstWeekday + 7) % 7;
        d.calendar->add(UCAL_DATE, -back, status);
        return d.startOfDayOfCalendar();
    });
}

double Calendar::startOfMonth(double t) const {
    return impl_->readAt(t, kNoDate, [](Impl& d) {
        d.calendar->set(UCAL_DATE, 1);
        return d.startOfDayOfCalendar();
    });
}

double Calendar::startOfYear(double t) const {
    return impl_->readAt(t, kNoDate, [](Impl& d) {
        // ICU lets the date field set last decide, so this overrides the month and day that came
        // from t.
        d.calendar->set(UCAL_DAY_OF_YEAR, 1);
        return d.startOfDayOfCalendar();
    });
}

int Calendar::daysInMonth(double t) const {
    return impl_->readAt(t, 0, [](Impl& d) {
        UErrorCode status = U_ZERO_ERROR;
        // The actual maximum depends on the year of t: 29 for February 2024, 28 for February 2023.
        return d.calendar->getActualMaximum(UCAL_DATE, status);
    });
}

std::string Calendar::format(double t, const std::string& pattern, const std::string& locale) const {
    // This path does not go through readAt(), so it makes the check itself.
    if (!isDate(t)) return {};
    auto f = impl_->formatter(pattern, locale);
    if (!f) return {};
    icu::UnicodeString out;
    return utf8(f->format(toUDate(t), out));
}

std::optional<double> Calendar::parse(const std::string& text, const std::string& pattern,
                                      const std::string& locale) const {
    auto f = impl_->formatter(pattern, locale);
    if (!f) return std::nullopt;
    // A lenient parser would roll 31 February into March; a strict one refuses it.
    f->setLenient(false);
    const icu::UnicodeString input = icu::UnicodeString::fromUTF8(text);
    icu::ParsePosition position(0);
    UDate parsed = f->parse(input, position);
    // ICU stops where the pattern ends, so "2024-01-02x" would pass for "yyyy-MM-dd" without the
    // length check.
    if (position.getErrorIndex() >= 0 || position.getIndex() != input.length()) return std::nullopt;
    return fromUDate(parsed);
}

std::string Calendar::stylePattern(DateStyle date, DateStyle time, const std::string& locale) const {
    std::unique_ptr<icu::DateFormat> f(
        icu::DateFormat::createDateTimeInstance(icuStyle(date), icuStyle(time), impl_->icuLocale(locale)));
    // Just SimpleDateFormat can tell its pattern. The cast also yields null when ICU made no
    // formatter, so both cases give an empty pattern.
    auto* simple = dynamic_cast<icu::SimpleDateFormat*>(f.get());
    if (!simple) return {};
    icu::UnicodeString pattern;
    return utf8(simple->toPattern(pattern));
}
