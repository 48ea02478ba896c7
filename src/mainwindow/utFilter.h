#pragma once
// Search filters. A filter binds one column or SQL expression to the controls that edit it and
// turns their value into a condition; a filter list joins the conditions of its enabled filters
// into parenthesised groups, writes them into its dataset's SQL with a row limit and opens it. A
// search is saved and restored as a state string.
//
// Every condition has two forms: FilterStr, with the values written into the text as the officer
// would read them, and the form that runs (ApplyFilter), where every typed value is a bound
// parameter, so that no value can change what the statement does.
//
// What an officer types is matched as typed: `%`, `_` and `\` are ordinary characters on both
// backends, and only the filter places its wildcards (the `%` after a prefix, those of a format
// mask). The running form escapes the typed text with `!` and says so (LIKE ... ESCAPE '!'),
// because PostgreSQL takes a backslash as LIKE's escape where SQLite has none.
#include "platform/db/Connection.h"
#include "platform/db/Params.h"
#include <QDate>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/DateTimeEdit.h"
#include <QCheckBox>

namespace db {
class DataSet;
}

enum TKvxFilterType { ftGroup, ftFilter, ftSearch };
using TSetofFilterType = QList<TKvxFilterType>;
enum TKvxFilterNullOptions {
    fnoIgnoreNulls,
    fnoIsNull_Only,
    fnoIsNotNull_Only,
    fnoIsNull_Or,
    fnoIsNotNull_Or
};
enum TKvxFilterConjuction { fcAnd, fcOr };

// An invalid date is the zero date (no date).
struct TDateRange {
    QDate FromDate;
    QDate ToDate;
    bool operator==(const TDateRange &) const = default;
};
// Milliseconds since midnight; negative: no time.
struct TTimeRange {
    int FromTime = -1;
    int ToTime = -1;
    bool operator==(const TTimeRange &) const = default;
};

TDateRange CurrentYearRange();
TTimeRange WholeDayTimeRange();
// The largest date a range can end on; a range ending there reads "After" its start.
QDate MaxFilterDate();

// The characters that frame state-string entries and items.
inline constexpr QChar kStateEntryOpen = QChar(2);
inline constexpr QChar kStateEntryClose = QChar(3);
inline constexpr QChar kStateItemSep = QChar(31);

// A typed or saved value that no search can use (a control character, a date that is none, a
// filter that this version does not offer): its message is meant for the officer.
class ESearchValueError : public db::Error {
public:
    using db::Error::Error;
};

// Checks or unchecks a box without running its handlers.
void SetCheckedSilently(QCheckBox *box, bool checked);

// Where the values of a condition go: into the text, as the officer reads them (quoted, single
// quotes doubled), or into bound parameters named :FLTR_n.
class TFilterSqlWriter {
public:
    explicit TFilterSqlWriter(db::Params *bound = nullptr) : m_bound(bound) {}
    bool binding() const { return m_bound != nullptr; }
    // A typed text; `quote` as the filter's UseQuotes. Bound unquoted numbers travel as numbers.
    QString text(const QString &value, bool quote);
    // A fixed value with the text that stands for it when written out.
    QString value(const QVariant &bound, const QString &literal);
    // The right side of a LIKE: `pattern` as the officer reads it, or bound as `escaped` (its
    // literal characters escaped with LikeLiteral) with the escape clause.
    QString like(const QString &pattern, const QString &escaped, bool quote);

private:
    QString bind(const QVariant &v);
    db::Params *m_bound;
    int m_count = 0;
};

// A typed text as a LIKE pattern that matches it literally (escape character `!`).
QString LikeLiteral(const QString &text);

class TFilter {
public:
    explicit TFilter(const QString &sFieldName);
    virtual ~TFilter();
    TFilter(const TFilter &) = delete;
    TFilter &operator=(const TFilter &) = delete;

    // Longest title of any filter made so far: summary lines pad their titles to it.
    static int MaxFieldTitleLength();

    QString FieldName() const { return FFieldName; }
    void SetFieldName(const QString &v);
    QString FieldTitle() const { return FFieldTitle; }
    void SetFieldTitle(const QString &v);

    int GroupIndex = 0;
    bool Mask = false;
    bool DefaultEnabled = true;
    TKvxFilterNullOptions NullOption = fnoIgnoreNulls;
    TKvxFilterType FilterType = ftFilter;
    TKvxFilterConjuction Conjunction = fcAnd;
    QString FilterStrPrefix;
    QString FilterStrSuffix;
    bool FilterInUse = false;
    bool LoadingState = false;
    // Off for a filter whose records this version does not keep: it is never switched on, and a
    // saved search that switches it on is refused.
    bool Available = true;
    std::function<void(TFilter *)> OnUpdateControls;
    std::function<void(TFilter *)> OnUpdateFromControls;

    QCheckBox *EnabledCheckBox() const { return FEnabledCheckBox; }
    void SetEnabledCheckBox(QCheckBox *box);

    bool Enabled() const { return GetEnabled(); }
    void SetEnabled(bool v) { DoSetEnabled(v); }
    bool Modified() const { return GetModified(); }
    void SetModified(bool v) { DoSetModified(v); }

    QString FilterStr() const; // the condition as the officer reads it
    QString FilterStr(TFilterSqlWriter &w) const { return GetFilterStr(w); }
    QString StateStr() const { return GetStateStr(); }
    void SetStateStr(const QString &Value);
    QString Summary() const { return GetSummary(); }
    QString DisplayText() const { return GetDisplayText(); }

    virtual void UndoChanges();
    virtual void ResetValue() = 0;
    virtual void UpdateFromControls();
    virtual void UpdateControls();
    virtual void SetEnabledToDefault() { SetEnabled(DefaultEnabled); }
    virtual void SetGroupsEnabledToDefault(const QList<int> &GroupIndexes);
    virtual void SetEnabledCheckBoxToDefault(bool UseDefault);
    // Whether the filter counts as enabled for those groups (a sub-query filter through its
    // sub-filters of those groups).
    virtual bool EnabledInGroups(const QList<int> &GroupIndexes) const {
        return GroupIndexes.contains(GroupIndex) && Enabled();
    }

protected:
    virtual bool GetModified() const { return FModified; }
    virtual void DoSetModified(bool v);
    virtual bool GetEnabled() const { return FEnabled; }
    virtual void DoSetEnabled(bool v);
    virtual QString GetFilterStr(TFilterSqlWriter &w) const = 0;
    virtual QString GetStateStr() const;
    virtual QString GetSummary() const = 0;
    virtual bool LoadStateValue(const QString &Name, const QString &Value);
    virtual QString GetDisplayText() const { return {}; }
    virtual void SnapshotValue() {}
    // Controls that follow the filter's Enabled.
    virtual void EnableControls(bool) {}

    QString ApplyNullOption(const QString &condition) const;
    QString FormatSummaryLine(const QString &text) const;
    QString Wrap(const QString &condition) const {
        return "(" + FilterStrPrefix + condition + FilterStrSuffix + ")";
    }

    bool FOldEnabled = false;
    bool FEnabled = false;
    bool FModified = false;

private:
    QString FFieldName;
    QString FFieldTitle;
    QPointer<QCheckBox> FEnabledCheckBox;
};

class TBooleanFilter : public TFilter {
public:
    TBooleanFilter(const QString &sFieldName, bool bDefaultBoolean);
    bool FieldBoolean() const { return FFieldBoolean; }
    void SetFieldBoolean(bool v);
    bool DefaultBoolean = false;
    void UndoChanges() override;
    void ResetValue() override { SetFieldBoolean(DefaultBoolean); }

protected:
    QString GetFilterStr(TFilterSqlWriter &w) const override;
    QString GetStateStr() const override;
    QString GetSummary() const override { return FormatSummaryLine(GetDisplayText()); }
    bool LoadStateValue(const QString &Name, const QString &Value) override;
    QString GetDisplayText() const override { return FFieldBoolean ? "Yes" : "No"; }
    void SnapshotValue() override { FOldBoolean = FFieldBoolean; }

private:
    bool FOldBoolean;
    bool FFieldBoolean;
};

class TStringFilter : public TFilter {
public:
    TStringFilter(const QString &sFieldName, const QString &sDefaultString = {});
    QString FieldString() const { return FFieldString; }
    void SetFieldString(const QString &v);
    QString DefaultString;
    bool ExactMatch = true;
    bool UseQuotes = true;
    bool UseLookupValue = false;
    bool MultipleValues = false;
    bool CanSetControlProperties = true;
    bool DefaultUseSoundex = false;
    bool ExcludeIfEmpty = true;
    QString FormatMask;
    QString DisplayValue;
    bool UseSoundex() const;
    void SetUseSoundex(bool v);
    QCheckBox *SoundexCheckBox() const { return FSoundexCheckBox; }
    void SetSoundexCheckBox(QCheckBox *box) { FSoundexCheckBox = box; }
    // A line edit, a lookup combo or a combo box.
    QWidget *CustomEdit() const { return FCustomEdit; }
    void SetCustomEdit(QWidget *edit);

    void UndoChanges() override;
    void ResetValue() override;
    void UpdateFromControls() override;
    void UpdateControls() override;

protected:
    QString GetFilterStr(TFilterSqlWriter &w) const override;
    QString GetStateStr() const override;
    QString GetSummary() const override;
    bool LoadStateValue(const QString &Name, const QString &Value) override;
    QString GetDisplayText() const override;
    void SnapshotValue() override;
    void EnableControls(bool v) override;

private:
    QString editText() const;
    void setEditText(const QString &v);
    QString FOldString;
    QString FFieldString;
    bool FUseSoundex = false;
    bool FOldUseSoundex = false;
    QPointer<QWidget> FCustomEdit;
    QPointer<QCheckBox> FSoundexCheckBox;
};

class TBaseDateRangeFilter : public TFilter {
public:
    TBaseDateRangeFilter(const QString &sFieldName, const TDateRange &drDefaultDateRange);
    explicit TBaseDateRangeFilter(const QString &sFieldName)
        : TBaseDateRangeFilter(sFieldName, CurrentYearRange()) {}
    virtual TDateRange GetDefaultDateRange() const { return FDefaultDateRange; }
    virtual void SetDefaultDateRange(const TDateRange &v) { FDefaultDateRange = v; }
    virtual TDateRange GetFieldDateRange() const { return FFieldDateRange; }
    // Keeps the range ordered: the end the officer did not change moves.
    virtual void SetFieldDateRange(const TDateRange &v);
    void UndoChanges() override;
    void ResetValue() override { SetFieldDateRange(FDefaultDateRange); }

protected:
    QString GetFilterStr(TFilterSqlWriter &w) const override;
    QString GetStateStr() const override;
    QString GetSummary() const override;
    bool LoadStateValue(const QString &Name, const QString &Value) override;
    QString GetDisplayText() const override;
    void SnapshotValue() override { FOldDateRange = FFieldDateRange; }

    TDateRange FOldDateRange;
    TDateRange FFieldDateRange;
    TDateRange FDefaultDateRange;
};

class TDateRangeFilter : public TBaseDateRangeFilter {
public:
    using TBaseDateRangeFilter::TBaseDateRangeFilter;
    ui::DateTimeEdit *FromDatePicker() const { return FFromDatePicker; }
    ui::DateTimeEdit *ToDatePicker() const { return FToDatePicker; }
    void SetDatePickers(ui::DateTimeEdit *from, ui::DateTimeEdit *to);
    void UpdateFromControls() override;
    void UpdateControls() override;

protected:
    void EnableControls(bool v) override;

private:
    QPointer<ui::DateTimeEdit> FFromDatePicker;
    QPointer<ui::DateTimeEdit> FToDatePicker;
};

class TTimeRangeFilter : public TFilter {
public:
    TTimeRangeFilter(const QString &sFieldName, const TTimeRange &drDefaultTimeRange);
    explicit TTimeRangeFilter(const QString &sFieldName)
        : TTimeRangeFilter(sFieldName, WholeDayTimeRange()) {}
    TTimeRange FieldTimeRange() const { return FFieldTimeRange; }
    void SetFieldTimeRange(const TTimeRange &v);
    TTimeRange DefaultTimeRange;
    ui::DateTimeEdit *FromTimePicker() const { return FFromTimePicker; }
    ui::DateTimeEdit *ToTimePicker() const { return FToTimePicker; }
    void SetTimePickers(ui::DateTimeEdit *from, ui::DateTimeEdit *to);
    void ResetFromValue();
    void ResetToValue();

    void UndoChanges() override;
    void ResetValue() override;
    void UpdateFromControls() override;
    void UpdateControls() override;

protected:
    QString GetFilterStr(TFilterSqlWriter &w) const override;
    QString GetStateStr() const override;
    QString GetSummary() const override;
    bool LoadStateValue(const QString &Name, const QString &Value) override;
    QString GetDisplayText() const override;
    void SnapshotValue() override { FOldTimeRange = FFieldTimeRange; }
    void EnableControls(bool v) override;

private:
    bool fromText() const;
    bool toText() const;
    void writePickers();
    TTimeRange FOldTimeRange;
    mutable TTimeRange FFieldTimeRange;
    QPointer<ui::DateTimeEdit> FFromTimePicker;
    QPointer<ui::DateTimeEdit> FToTimePicker;
};

class TSubQueryFilterList;

class TSubQueryFilter : public TFilter {
public:
    explicit TSubQueryFilter(const QString &sFieldName);
    ~TSubQueryFilter() override;
    TSubQueryFilterList *SubQueryFilterList() const { return FSubQueryFilterList.get(); }

    void UndoChanges() override;
    void ResetValue() override;
    void UpdateFromControls() override;
    void UpdateControls() override;
    void SetGroupsEnabledToDefault(const QList<int> &GroupIndexes) override;
    void SetEnabledCheckBoxToDefault(bool UseDefault) override;
    bool EnabledInGroups(const QList<int> &GroupIndexes) const override;

protected:
    bool GetModified() const override;
    void DoSetModified(bool v) override;
    bool GetEnabled() const override;
    void DoSetEnabled(bool v) override;
    QString GetFilterStr(TFilterSqlWriter &w) const override;
    QString GetStateStr() const override;
    QString GetSummary() const override;
    bool LoadStateValue(const QString &Name, const QString &Value) override;

private:
    std::unique_ptr<TSubQueryFilterList> FSubQueryFilterList;
};

class TBaseFilterList {
public:
    TBaseFilterList() = default;
    virtual ~TBaseFilterList();
    TBaseFilterList(const TBaseFilterList &) = delete;
    TBaseFilterList &operator=(const TBaseFilterList &) = delete;

    int Count() const { return int(FItems.size()); }
    TFilter *Items(int i) const { return FItems[size_t(i)].get(); }
    // The list owns what it is given.
    template <class F> F *Add(F *AFilter) {
        FItems.emplace_back(AFilter);
        return AFilter;
    }
    int IndexOf(const TFilter *AFilter) const;
    void Insert(int Index, TFilter *AFilter);
    void Remove(TFilter *AFilter); // frees it
    TFilter *FindByFieldName(const QString &sFieldName) const;
    bool IsFiltered(const TSetofFilterType &Value) const;
    void ResetAllValues(const TSetofFilterType &AFilterTypes);
    void UndoAllChanges();
    void UpdateAllFromControls();
    void UpdateAllControls();
    bool GetGroupsEnabled(const QList<int> &GroupIndexes) const;
    void SetGroupsEnabled(const QList<int> &GroupIndexes, bool Value);
    void SetGroupsEnabledToDefault(const QList<int> &GroupIndexes);
    void ResetGroupsValues(const QList<int> &GroupIndexes);
    void SetAllEnabledCheckBoxToDefault(bool UseDefault);
    void SetAllEnabledToDefault();
    bool Modified() const;
    void SetModified(bool v);
    bool Enabled() const;
    void SetEnabled(bool v);
    int MaxFieldTitleWidth() const;
    bool UpdatingControls() const { return FUpdatingControls; }
    bool UpdatingFromControls() const { return FUpdatingFromControls; }

    QString Summary() const;
    QString StateStr() const;
    void SetStateStr(const QString &Value);
    // The joined conditions as the officer reads them; with a writer, in the form it asks for.
    QString FilterStr() const;
    QString FilterStr(TFilterSqlWriter &w) const { return GetFilterStr(w); }

protected:
    virtual QString GetFilterStr(TFilterSqlWriter &w) const;
    QString JoinedFilterStr(TFilterSqlWriter &w) const;

private:
    std::vector<std::unique_ptr<TFilter>> FItems;
    bool FUpdatingControls = false;
    bool FUpdatingFromControls = false;
};

class TFilterList : public TBaseFilterList {
public:
    db::DataSet *DataSet = nullptr;
    QString EntireDataSetCondition = QStringLiteral("1 = 1");
    QString EmptyDataSetCondition = QStringLiteral("1 = 2");
    int ResultsLimit = 1000;

    // Writes the conditions (values bound) and the row limit into the dataset's SQL and opens it.
    void ApplyFilter();
    void OpenEmptyDataSet();

protected:
    QString GetFilterStr(TFilterSqlWriter &w) const override;

private:
    // The condition goes on the line after WHERE; `withLimit` also writes the row limit.
    void putCondition(const QString &condition, const db::Params &params, bool withLimit);
};

class TSubQueryFilterList : public TBaseFilterList {
public:
    QStringList SQL; // the sub-select, with "&Where" where the conditions go
    QString FinalSQL() const;
    QString FinalSQL(TFilterSqlWriter &w) const;
};
