/*
 * Lists the records that pass the session's filter, sorts them by a clicked column and writes them
 * as CSV. Two vectors carry the state: m_rows holds record indices in the order the session gives
 * them, and m_order maps a place in the list to a row of m_rows. LoadRecords rebuilds both through
 * the session's filter pass, AppendRows adds the records that came since, and OnColumnClick
 * reorders m_order alone. Cell texts are not stored but looked up in the cache by record index.
 * SortsBefore and OnColumnClick must order rows alike, or appended rows land in the wrong places.
 */
#include "views/FileDataPage.h"

#include "datalog/ViewerSession.h"
#include "datalog/ViewerTexts.h"
#include "dialog/PromptService.h"
#include "dialog/RowOrder.h"
#include "resources/ViewerTemplates.h"
#include "views/DlgProgressDlg.h"
#include "views/ExportFile.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>

using qor::data_view_ids::kList;

namespace {

// This column and the time column have their own texts and are both sorted by record index; the
// columns after them show the record's fields as they are.
constexpr int kIndexColumn = 0;
constexpr int kTimeColumn = 1;
constexpr int kFirstTagColumn = static_cast<int>(kFirstTagField);
// The export's lines are gathered into pieces of about this size before they are written.
constexpr std::size_t kExportPiece = 1024 * 1024;
// A header text is exported as read into a buffer of 256 characters.
constexpr std::size_t kExportHeaderLength = 255;

// The texts of a column that can be the widest: the longest seen, a few of each length, so
// that a column is sized by measuring these instead of every row.
class WidestTexts {
public:
    // Several texts are kept because the one with the most characters need not be the widest on
    // screen: a few wide letters can take more room than many narrow ones.
    static constexpr std::size_t kKeep = 8;

    // The least length of a text that could enter: any while the set is not full, then only a
    // longer one. Kept, not computed: it is asked before the text is fetched, for a million rows.
    std::size_t EntryLength() const { return m_entryLength; }
    // Stores the view, not a copy, so the characters must stay in place until Texts has copied
    // them.
    void Note(std::string_view text)
    {
        if (text.size() < EntryLength()) return;
        // Without this, one long value repeated in many records would fill the set and push out
        // the others.
        if (std::find(m_texts.begin(), m_texts.end(), text) != m_texts.end()) return;
        // A full set gives up its shortest text. With lengths 3 to 10 held, the entry length is 4;
        // a new text of length 4 replaces the one of length 3, and the entry length rises to 5.
        if (m_texts.size() == kKeep) {
            const auto shortest = std::min_element(m_texts.begin(), m_texts.end(),
                                                   [](std::string_view a, std::string_view b) { return a.size() < b.size(); });
            *shortest = text;
        } else {
            m_texts.push_back(text);
        }
        // Until the set is full the entry length stays 0, so that even an empty text can enter.
        if (m_texts.size() == kKeep)
            m_entryLength = std::min_element(m_texts.begin(), m_texts.end(), [](std::string_view a, std::string_view b) {
                                return a.size() < b.size();
                            })->size() + 1;
    }
    std::vector<std::string> Texts() const { return {m_texts.begin(), m_texts.end()}; }

private:
    std::vector<std::string_view> m_texts;
    std::size_t m_entryLength = 0;
};

// The time texts differ in width only by their day and month names (and milliseconds): one
// record of each day-and-month pair seen stands for all of them.
class TimeSamples {
public:
    void Note(const SYSTEMTIME& time, const CRecordView& record)
    {
        // Eight day slots and thirteen month slots, with day 7 and month 0 taking values out of
        // range. Wednesday (3) in May (5) gives 3 * 13 + 5 = 44; the highest place is 7 * 13 + 12
        // = 103, the last of the 104.
        const std::size_t day = time.wDayOfWeek < 7 ? time.wDayOfWeek : 7;
        const std::size_t month = time.wMonth <= 12 ? time.wMonth : 0;
        Sample& s = m_samples[day * 13 + month];
        const std::size_t length = record.FieldLength(1);
        // The longer time field wins its slot, so a record with milliseconds replaces one without.
        if (s.index == 0 || length > s.timeLength) s = {record.Index(), length};
    }
    std::vector<std::uint32_t> Indices() const
    {
        std::vector<std::uint32_t> indices;
        for (const Sample& s : m_samples)
            if (s.index != 0) indices.push_back(s.index);
        return indices;
    }

private:
    struct Sample {
        std::uint32_t index = 0;  // record indices start at 1
        std::size_t timeLength = 0;
    };
    std::array<Sample, 8 * 13> m_samples{};
};

// An empty text is no number, and neither is one with a sign or a decimal point: "-5" and "1.5"
// are compared as text.
bool IsAllDigits(std::string_view text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Significant digits that always fit in 64 bits.
constexpr std::size_t kValueDigits = 19;

// Changes A to Z alone, independent of the locale; other bytes, such as those of UTF-8 letters,
// pass through unchanged.
char LowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Compares bytes as unsigned, so those above 127 come after ASCII whether or not char is signed.
// When one text begins with the other, the shorter comes first.
int CompareNoCase(std::string_view a, std::string_view b)
{
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const auto x = static_cast<unsigned char>(LowerAscii(a[i]));
        const auto y = static_cast<unsigned char>(LowerAscii(b[i]));
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// Doubles the quotes inside the text, as CSV asks: a"b is written as "a""b". Each round copies up
// to and including a quote, adds the second one and goes on with the rest.
void AppendQuoted(std::string& out, std::string_view text)
{
    out += '"';
    // Whole stretches between quotes at once: the export quotes every cell of a million rows.
    for (std::size_t quote = text.find('"'); quote != std::string_view::npos; quote = text.find('"')) {
        out.append(text.substr(0, quote + 1));
        out += '"';
        text.remove_prefix(quote + 1);
    }
    out.append(text);
    out += '"';
}

std::string LoadingText(std::uint32_t k, std::size_t n)
{
    // The longest text, with a 10-digit and a 20-digit number, has 65 characters, so the buffer
    // does not cut it off.
    char text[96];
    std::snprintf(text, sizeof text, "Data View - Loading %u of %zu records...", k, n);
    return text;
}

}  // namespace

CFileDataPage::CFileDataPage(CViewerSession* pSession, qor::IPromptService& prompts)
    : CViewerPage(qor::DataViewPageTemplate(), pSession), m_prompts(prompts)
{
}

void CFileDataPage::OnInitDialog()
{
    std::vector<std::string> names;
    m_pSession->Reader().GetColumnNames(names);
    // The first two headers are fixed texts and the file's own names are used from kFirstTagColumn
    // on, so a header's place matches the field number in the record.
    m_headers = {"#", "Date & Time"};
    for (std::size_t i = kFirstTagColumn; i < names.size(); ++i) m_headers.push_back(names[i]);
    qor::IDialogView& view = View();
    for (std::size_t i = 0; i < m_headers.size(); ++i)
        view.InsertColumn(kList, static_cast<int>(i), {m_headers[i], i == 0 ? 25 : 100});
    FitColumns({});
}

void CFileDataPage::OnSetActive()
{
    // The load is posted, not run here, so the activation can finish before a long filter pass
    // holds the thread.
    View().PostDeferred(kViewRefresh);
}

void CFileDataPage::OnDeferred(int code)
{
    if (code != kViewRefresh) return;
    if (!m_pSession->IsDataViewDirty()) {
        // The rows are still right, but records may have come while the page was hidden;
        // AppendRows returns at once when there are none.
        AppendRows();
        return;
    }
    // A load the user stopped shows what it had; the next activation loads again.
    if (LoadRecords()) m_pSession->SetDataViewDirty(false);
}

void CFileDataPage::OnRecordsAppended(bool bActive)
{
    // Nothing is lost by leaving a hidden page alone: the refresh posted by OnSetActive picks the
    // records up.
    if (!bActive) return;
    if (m_pSession->IsDataViewDirty())
        View().PostDeferred(kViewRefresh);
    else
        AppendRows();
}

SHEET_BUTTONS CFileDataPage::GetSheetButtons() const
{
    SHEET_BUTTONS buttons;
    buttons.bExport = true;
    return buttons;
}

void CFileDataPage::OnSheetCommand(int id)
{
    if (id == qor::sheet_ids::kExport) ExportToCsv();
}

void CFileDataPage::OnListNotify(int id, const qor::ListNotify& notify)
{
    if (id == kList && notify.event == qor::ListEvent::ColumnClick) OnColumnClick(notify.column);
}

// Returns false when the user stopped the pass, which keeps the view marked for rebuilding. The
// rows found up to then are shown all the same.
bool CFileDataPage::LoadRecords()
{
    // The old rows are dropped and the list told so before the pass starts, so that it does not
    // ask for rows that are being replaced.
    m_rows.clear();
    m_order.clear();
    m_bSorted = false;
    ShowRows();
    // A rebuild shows the rows in cache order.
    View().ShowSortIndicator(kList, -1, true);
    CViewerSession& session = *m_pSession;
    const CRecordCache& cache = session.Cache();
    // With nothing cached the empty list is the finished result, so this counts as complete.
    if (cache.Empty()) return true;

    qor::IDialogView& sheet = SheetView();
    // The sheet takes no input while the pass runs. A stopped pass goes through the same steps
    // below, so the sheet is enabled again in that case too.
    sheet.EnableWindow(false);
    CDlgProgressDlg progress(View(), "");
    const std::size_t n = cache.Size();
    progress.SetProgressRange(0, static_cast<std::uint32_t>(n));
    progress.SetStatusText(LoadingText(1, n));

    std::uint32_t widestIndex = 0;
    TimeSamples times;
    std::vector<WidestTexts> tags(m_headers.size() > kFirstTagColumn ? m_headers.size() - kFirstTagColumn : 0);
    // The rows come from the session's filter pass; the widths are noted on the way.
    const bool complete = session.UpdateShownRecords(
        [&progress](std::size_t done, std::size_t total) {
            progress.SetStatusText(LoadingText(static_cast<std::uint32_t>(done), total));
            progress.SetProgressPos(static_cast<std::uint32_t>(done));
            // A false result asks the session to end the pass.
            return !progress.StopRequested();
        },
        [&](const SYSTEMTIME& time, const CRecordView& record) {
            // Each record overwrites the last, so the final index stands for the whole column.
            // That relies on indices growing along the cache, where the last one has the most
            // digits.
            widestIndex = record.Index();
            times.Note(time, record);
            // A record may have fewer fields than there are headers, or more; only those with both
            // are measured.
            const std::size_t fields = std::min(record.FieldCount(), kFirstTagColumn + tags.size());
            for (std::size_t c = kFirstTagColumn; c < fields; ++c) {
                const std::size_t t = c - kFirstTagColumn;
                // The length is asked first, so a text is fetched only when it could still enter
                // the set.
                if (record.FieldLength(c) >= tags[t].EntryLength()) tags[t].Note(record.Field(c));
            }
        });
    // After a stopped pass this takes over what the session had gathered, so m_rows matches the
    // session's list from its start. AppendRows depends on that.
    const std::span<const std::uint32_t> shown = session.ShownRecords();
    m_rows.assign(shown.begin(), shown.end());
    m_order.resize(m_rows.size());
    // Unsorted, each place in the list shows the row of the same number.
    for (std::size_t i = 0; i < m_order.size(); ++i) m_order[i] = static_cast<int>(i);
    std::vector<std::vector<std::string>> candidates(m_headers.size());
    if (!m_rows.empty()) {
        candidates[kIndexColumn] = {std::to_string(widestIndex)};
        for (const std::uint32_t index : times.Indices()) candidates[kTimeColumn].push_back(TimeText(index));
        for (std::size_t t = 0; t < tags.size(); ++t) candidates[kFirstTagColumn + t] = tags[t].Texts();
    }

    progress.CloseProgress();
    sheet.EnableWindow(true);
    sheet.ActivateWindow();
    // The rows show once the sheet takes input again: GTK draws a disabled window's table
    // greyed, and would draw it twice.
    ShowRows();
    FitColumns(candidates);
    // Kept so that AppendRows can tell whether a new text is longer than those the column was
    // fitted to.
    m_widest = std::move(candidates);
    return complete;
}

CFileDataPage::SortKey CFileDataPage::SortKeyOfRow(int row) const
{
    return MakeSortKey(FieldOfRecord(m_rows[static_cast<std::size_t>(row)], static_cast<std::size_t>(m_nSortColumn)));
}

// Must give the order OnColumnClick sorts by. Equal rows give false both ways, as upper_bound
// needs and as keeps new rows behind equal old ones.
bool CFileDataPage::SortsBefore(int a, int b) const
{
    if (m_nSortColumn == kIndexColumn || m_nSortColumn == kTimeColumn) {
        const std::uint32_t x = m_rows[static_cast<std::size_t>(a)];
        const std::uint32_t y = m_rows[static_cast<std::size_t>(b)];
        return m_bNumbersAscending ? x < y : y < x;
    }
    return CompareRows(SortKeyOfRow(a), SortKeyOfRow(b)) < 0;
}

// Takes the session's records past the number already held, so it counts on that list having grown
// at its end alone; any other change has to go through LoadRecords.
void CFileDataPage::AppendRows()
{
    const std::span<const std::uint32_t> shown = m_pSession->ShownRecords();
    if (shown.size() <= m_rows.size()) return;
    qor::IDialogView& view = View();
    const int oldCount = GetRowCount();
    const int top = view.GetTopRow(kList);
    // Worked out before the row count changes. With 100 rows, the first visible one at 80 and 20
    // in view, 80 + 20 reaches 100, so the list goes on following the newest rows.
    const bool atEnd = oldCount == 0 || top + view.GetVisibleRowCount(kList) >= oldCount;

    const auto first = static_cast<int>(m_rows.size());
    m_rows.insert(m_rows.end(), shown.begin() + first, shown.end());
    const auto newCount = static_cast<int>(m_rows.size());
    // Where each new row goes among the old ones: after those it does not sort before, as a
    // stable sort of all of them would put it. Without a sort they all go at the end.
    std::vector<int> added(static_cast<std::size_t>(newCount - first));
    for (std::size_t i = 0; i < added.size(); ++i) added[i] = first + static_cast<int>(i);
    std::vector<std::size_t> places(added.size(), m_order.size());
    if (m_bSorted) {
        // The new rows are sorted first so that their places come out in rising order; the merge
        // and the binary search in the lambda below both need that.
        SortRowOrder(added, [this](int a, int b) { return SortsBefore(a, b) ? -1 : (SortsBefore(b, a) ? 1 : 0); });
        for (std::size_t i = 0; i < added.size(); ++i)
            places[i] = static_cast<std::size_t>(
                std::upper_bound(m_order.begin(), m_order.end(), added[i],
                                 [this](int row, int other) { return SortsBefore(row, other); }) -
                m_order.begin());
    }
    std::vector<int> order;
    order.reserve(m_rows.size());
    std::size_t next = 0;
    // Merges new and old rows in one pass. With old order 0, 1, 2 and new rows 3 and 4 at places 1
    // and 3, the result is 0, 3, 1, 2, 4. The loop runs one step past the old rows to take in
    // those that go at the end.
    for (std::size_t p = 0; p <= m_order.size(); ++p) {
        while (next < added.size() && places[next] == p) order.push_back(added[next++]);
        if (p < m_order.size()) order.push_back(m_order[p]);
    }
    // An old row's place grows by the new rows put before it.
    const auto moved = [&places](int row) {
        // Counts the new rows placed at or before this one. With places 1 and 3, old place 0 stays
        // 0, 1 becomes 2 and 2 becomes 3.
        return row + static_cast<int>(std::upper_bound(places.begin(), places.end(), static_cast<std::size_t>(row)) -
                                      places.begin());
    };
    // Selection and focus are read as old places, before the list learns of the new rows.
    std::vector<int> selected;
    for (int r = view.GetNextSelectedRow(kList, -1); r >= 0; r = view.GetNextSelectedRow(kList, r)) selected.push_back(r);
    const int focused = view.GetFocusedRow(kList);
    m_order = std::move(order);

    view.SetRowCount(kList, newCount);
    if (m_bSorted) {
        // All old places are cleared before any new one is set. In a single loop, places 1 and 2
        // moving to 2 and 3 would lose the first: 2 is selected and then cleared as an old place.
        for (const int r : selected) view.SelectRow(kList, r, false);
        for (const int r : selected) view.SelectRow(kList, moved(r), true);
        if (focused >= 0 && focused < oldCount) view.SetFocusedRow(kList, moved(focused));
    }
    // A list at its end scrolls on to the last row. Elsewhere the record at the top is kept there,
    // which needs a scroll only if a sort put new rows above it.
    if (atEnd)
        view.EnsureRowVisible(kList, newCount - 1);
    else if (m_bSorted && moved(top) != top)
        view.ScrollRowToTop(kList, moved(top));
    view.RefreshRows(kList);

    // A new row wider than the column's widest text widens the column.
    m_widest.resize(m_headers.size());
    for (std::size_t c = 0; c < m_headers.size(); ++c) {
        std::vector<std::string>& texts = m_widest[c];
        std::size_t widest = 0;
        for (const std::string& t : texts) widest = std::max(widest, t.size());
        bool wider = false;
        // These are row numbers of m_rows, not places in the list, so the loop meets just the
        // added rows however they are sorted.
        for (int row = first; row < newCount; ++row) {
            const std::uint32_t index = m_rows[static_cast<std::size_t>(row)];
            std::string text = c == kIndexColumn  ? std::to_string(index)
                               : c == kTimeColumn ? TimeText(index)
                                                  : std::string(FieldOfRecord(index, c));
            // Goes by character count: with 7 as the longest so far, new texts of 6, 9, 8 and 12
            // characters add those of 9 and 12, and the column is fitted once at the end.
            if (text.size() <= widest) continue;
            widest = text.size();
            texts.push_back(std::move(text));
            wider = true;
        }
        if (wider) view.FitColumnToTexts(kList, static_cast<int>(c), texts);
    }
}

void CFileDataPage::ShowRows()
{
    // The list is given a function instead of texts. It captures this page, and CellText looks up
    // m_order at the time of the call, so a sort needs just a repaint.
    View().SetRowSource(kList, GetRowCount(), [this](int row, int column) { return CellText(row, column); });
}

void CFileDataPage::FitColumns(const std::vector<std::vector<std::string>>& candidates)
{
    for (std::size_t i = 0; i < m_headers.size(); ++i)
        View().FitColumnToTexts(kList, static_cast<int>(i),
                                i < candidates.size() ? std::span<const std::string>(candidates[i])
                                                      : std::span<const std::string>());
}

// An index the cache no longer finds gives an empty text; FieldOfRecord does the same.
std::string CFileDataPage::TimeText(std::uint32_t index) const
{
    const CRecordCache& cache = m_pSession->Cache();
    const auto it = cache.Find(index);
    if (it == cache.end()) return {};
    return m_pSession->Reader().FormatRecordTime(CDataLogFile::ParseRecordTime(*it));
}

std::string_view CFileDataPage::FieldOfRow(int row, int column) const
{
    return FieldOfRecord(RecordIndexOfRow(row), static_cast<std::size_t>(column));
}

// Returns a view that owns nothing, so callers that keep the text copy it, as CellText does. A
// record with too few fields gives an empty text.
std::string_view CFileDataPage::FieldOfRecord(std::uint32_t index, std::size_t column) const
{
    const CRecordCache& cache = m_pSession->Cache();
    const auto it = cache.Find(index);
    if (it == cache.end()) return {};
    const CRecordView record = *it;
    return static_cast<std::size_t>(column) < record.FieldCount() ? record.Field(static_cast<std::size_t>(column))
                                                                  : std::string_view{};
}

std::string CFileDataPage::CellText(int row, int column) const
{
    // A place outside the list gives an empty text, so it does not reach m_order.
    if (row < 0 || row >= GetRowCount() || column < 0) return {};
    const std::uint32_t index = RecordIndexOfRow(row);
    if (column == kIndexColumn) return std::to_string(index);
    if (column == kTimeColumn) return TimeText(index);
    return std::string(FieldOfRow(row, column));
}

// The key holds a view of the text, so it is good only as long as the record's characters stay in
// place.
CFileDataPage::SortKey CFileDataPage::MakeSortKey(std::string_view text)
{
    SortKey key;
    key.text = text;
    key.digits = IsAllDigits(text);
    if (!key.digits) return key;
    // Leading zeros do not count: "007" has length 1 and value 7, equal to "7". For "000" the
    // search finds nothing, min turns that into 3, and length and value are both 0.
    const std::size_t significant = text.size() - std::min(text.find_first_not_of('0'), text.size());
    key.length = significant;
    // Nineteen nines still fit in an unsigned 64-bit value. A longer number keeps value 0 and is
    // compared by its digits in CompareNumbers.
    if (significant <= kValueDigits)
        for (const char c : text.substr(text.size() - significant)) key.value = key.value * 10 + static_cast<unsigned>(c - '0');
    return key;
}

int CFileDataPage::CompareNumbers(const SortKey& a, const SortKey& b)
{
    // More significant digits make a larger number, whatever their length.
    if (a.length != b.length) return a.length < b.length ? -1 : 1;
    // From here on both numbers have the same count of significant digits, so one test decides for
    // both whether their values were filled in.
    if (a.length <= kValueDigits) return a.value < b.value ? -1 : (a.value > b.value ? 1 : 0);
    // With leading zeros cut off and equal lengths, comparing the digits as text gives the numeric
    // order.
    const int c = a.text.substr(a.text.size() - a.length).compare(b.text.substr(b.text.size() - b.length));
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// Two numbers follow the flag and anything else goes the opposite way. A number beside a text is
// compared as text, so "10" and "9a" are ordered by their first characters.
int CFileDataPage::CompareRows(const SortKey& a, const SortKey& b) const
{
    if (a.digits && b.digits) return m_bNumbersAscending ? CompareNumbers(a, b) : CompareNumbers(b, a);
    return m_bNumbersAscending ? CompareNoCase(b.text, a.text) : CompareNoCase(a.text, b.text);
}

void CFileDataPage::OnColumnClick(int column)
{
    // Fewer than two rows leave the flag alone, so a click without effect does not turn the next
    // sort round.
    if (GetRowCount() < 2 || column < 0) return;
    // One flag serves the whole list: a click on another column turns the direction as well.
    m_bNumbersAscending = !m_bNumbersAscending;
    m_nSortColumn = column;
    m_bSorted = true;
    qor::IDialogView& view = View();
    const int selected = view.GetNextSelectedRow(kList, -1);
    // The selected place is turned into its row number now, because the place will show another
    // record after the sort. Only the first selected row is followed.
    const int selectedRow = selected >= 0 && selected < GetRowCount() ? m_order[static_cast<std::size_t>(selected)] : -1;

    // Whether every value of the column compares as a number: numbers sort in the direction
    // of the flag, text the other way (CompareRows).
    bool numbers = true;
    if (column == kIndexColumn || column == kTimeColumn) {
        // Record indices are all digits: compared as numbers straight away.
        SortRowOrder(m_order, [this](int a, int b) {
            // The Date & Time column is sorted by record index as well, so no time text is parsed
            // or compared.
            const std::uint32_t x = m_rows[static_cast<std::size_t>(a)];
            const std::uint32_t y = m_rows[static_cast<std::size_t>(b)];
            const int c = x < y ? -1 : (x > y ? 1 : 0);
            return m_bNumbersAscending ? c : -c;
        });
    } else {
        // Each row's text is looked up once, not at every comparison.
        const CRecordCache& cache = m_pSession->Cache();
        // Keys are stored by row number, not by place, so they stay correct while m_order is
        // rearranged.
        std::vector<SortKey> keys(m_rows.size());
        for (std::size_t r = 0; r < m_rows.size(); ++r) {
            const auto it = cache.Find(m_rows[r]);
            if (it == cache.end()) continue;
            const CRecordView record = *it;
            if (static_cast<std::size_t>(column) < record.FieldCount())
                keys[r] = MakeSortKey(record.Field(static_cast<std::size_t>(column)));
        }
        // A single value that is not all digits makes the whole column count as text for the sort
        // indicator.
        numbers = std::all_of(keys.begin(), keys.end(), [](const SortKey& key) { return key.digits; });
        SortRowOrder(m_order, [this, &keys](int a, int b) {
            return CompareRows(keys[static_cast<std::size_t>(a)], keys[static_cast<std::size_t>(b)]);
        });
    }

    // Numbers rise when the flag is set and text rises when it is not, so the indicator points up
    // exactly when both are true or both false.
    view.ShowSortIndicator(kList, column, numbers == m_bNumbersAscending);
    view.RefreshRows(kList);
    // The selection stays with its record.
    if (selectedRow >= 0) {
        const auto at = std::find(m_order.begin(), m_order.end(), selectedRow) - m_order.begin();
        view.SelectRow(kList, selected, false);
        view.SelectRow(kList, static_cast<int>(at), true);
        view.SetFocusedRow(kList, static_cast<int>(at));
    }
}

void CFileDataPage::ExportToCsv()
{
    qor::FileChoice choice;
    choice.title = "Save Data View in CSV format";
    // The data file's own path is offered as the starting name. Without a chosen target nothing is
    // written.
    choice.fileName = m_pSession->Reader().GetPath();
    choice.filter = "CSV Files (*.csv)|*.csv";
    choice.save = true;
    const std::optional<std::filesystem::path> target = ChooseExportFile(m_prompts, choice, ".csv");
    if (target) WriteCsvFile(*target);
}

std::string CFileDataPage::ExportHeadLines()
{
    const CDataLogFile& file = m_pSession->Reader();
    std::string out = "FileName:,";
    for (const char c : file.GetPath()) {
        if (c == '"') out += '"';
        out += c;
    }
    out += "\r\n";

    const CRecordFilter& filter = m_pSession->GetFilter();
    // A filter that is off leaves the file name as the only head line.
    if (!filter.m_bEnabled) return out;
    // The heading is written only when at least one line follows it; a filter switched on without
    // conditions adds nothing.
    if (filter.m_bDateRange || !filter.m_conditions.empty())
        out += "Filters,Show/Hide,DataType,Condition,Low Limit,High Limit\r\n";
    if (filter.m_bDateRange) {
        // The times show as the records' times do, with milliseconds when the records have them.
        out += "DateRange,";
        out += filter.m_bShow ? "show" : "hide";
        out += ",Data,";
        out += FilterConditionText(filter.m_nCondition);
        out += ',';
        AppendQuoted(out, file.FormatRecordTime(filter.m_dateFrom));
        out += ',';
        AppendQuoted(out, file.FormatRecordTime(filter.m_dateTo));
        out += "\r\n";
    }
    for (const TagCondition& c : filter.m_conditions) {
        // The stored tag number starts at the first tag column, so the offset leads to its header.
        // A tag beyond the headers gets an empty cell, and the row keeps its six cells.
        const std::size_t column = std::size_t{c.m_nTag} + kFirstTagColumn;
        AppendQuoted(out, column < m_headers.size() ? std::string_view(m_headers[column]) : std::string_view{});
        out += ',';
        AppendQuoted(out, c.m_bShow ? "Show" : "Hide");
        out += ',';
        AppendQuoted(out, c.m_nType == TagCondition::kDiscrete ? "Discrete" : "Numeric");
        out += ',';
        AppendQuoted(out, FilterConditionText(c.m_nCondition));
        out += ',';
        AppendQuoted(out, FilterLimitText(c.m_dLow));
        out += ',';
        AppendQuoted(out, FilterLimitText(c.m_dHigh));
        out += "\r\n";
    }
    return out;
}

bool CFileDataPage::WriteCsvFile(const std::filesystem::path& target)
{
    return WriteExportFile(m_prompts, target, "csv", [this](CReplacingFile& file) { return WriteCsvRows(file); });
}

// Writes the list in the order it shows, so a sort carries over to the file. A failed write ends
// it at once with false.
bool CFileDataPage::WriteCsvRows(CReplacingFile& file)
{
    std::string out = ExportHeadLines();
    // With no rows the file holds the head lines alone, without the column headers.
    if (!m_order.empty()) {
        out += "\r\n\r\n";
        for (std::size_t i = 0; i < m_headers.size(); ++i) {
            if (i > 0) out += ',';
            AppendQuoted(out, std::string_view(m_headers[i]).substr(0, kExportHeaderLength));
        }
        out += "\r\n";
    }
    const CRecordCache& cache = m_pSession->Cache();
    const std::size_t columns = m_headers.size();
    // A 32-bit index has at most 10 digits, so to_chars cannot run out of room and its error code
    // needs no check.
    std::array<char, 16> number{};
    for (int row = 0; row < GetRowCount(); ++row) {
        const std::uint32_t index = RecordIndexOfRow(row);
        const auto it = cache.Find(index);
        const char* const end = std::to_chars(number.data(), number.data() + number.size(), index).ptr;
        AppendQuoted(out, std::string_view(number.data(), static_cast<std::size_t>(end - number.data())));
        out += ',';
        // A record the cache does not find still gives a full line: its index, an empty time and
        // an empty cell per tag, so the columns stay aligned.
        if (it == cache.end()) {
            AppendQuoted(out, {});
            for (std::size_t c = kFirstTagColumn; c < columns; ++c) out += ",\"\"";
        } else {
            const CRecordView record = *it;
            AppendQuoted(out, m_pSession->Reader().FormatRecordTime(CDataLogFile::ParseRecordTime(record)));
            // Runs over the headers, not the record's fields, so short records are padded with
            // empty cells and surplus fields are left out.
            for (std::size_t c = kFirstTagColumn; c < columns; ++c) {
                out += ',';
                AppendQuoted(out, c < record.FieldCount() ? record.Field(c) : std::string_view{});
            }
        }
        out += "\r\n";
        // Tested after whole lines, so the text in memory exceeds the piece size by less than one
        // line, however many rows there are.
        if (out.size() >= kExportPiece) {
            if (!file.Write(out)) return false;
            out.clear();
        }
    }
    // Writes what is left since the last full piece; a small export is written here in one go.
    return file.Write(out);
}
