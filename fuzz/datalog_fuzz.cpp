// A data-log file from a panel's card: opened and checked as the viewer opens it, one read
// request of any mode and size, then every cached record's time, filter verdict and fields.
// Each cached record is a whole line of the file that starts in its index's slot, whatever the
// file holds; reading all of it caches every such line that has the header's field count.

#include "datalog/CsvLine.h"
#include "datalog/DataLogSource.h"
#include "datalog/RecordCache.h"
#include "datalog/RecordFilter.h"
#include "datalog/ViewerSession.h"
#include "fuzz/FuzzCheck.h"

#include <algorithm>
#include <string>

namespace {

constexpr ReadMode kModes[] = {ReadMode::First, ReadMode::Last, ReadMode::AtIndex, ReadMode::All};

// A filter that asks every part of the rule: a date range and a condition on the first tags.
CRecordFilter FilterFrom(qorfuzz::ByteReader& input)
{
    CRecordFilter filter;
    filter.m_bEnabled = true;
    filter.m_bDateRange = (input.Byte() & 1) != 0;
    filter.m_nCondition = input.Byte() % 6;
    filter.m_dateFrom = {2019, 1, 0, 1, 0, 0, 0, 0};
    filter.m_dateTo = {2030, 12, 0, 31, 23, 59, 59, 999};
    for (std::uint16_t tag = 0; tag < 3; ++tag) {
        TagCondition condition;
        condition.m_nTag = tag;
        condition.m_bShow = (input.Byte() & 1) != 0;
        condition.m_nType = input.Byte() & 1;
        condition.m_nCondition = input.Byte() % 6;
        condition.m_dLow = static_cast<std::int8_t>(input.Byte());
        condition.m_dHigh = condition.m_dLow + input.Byte();
        filter.m_conditions.push_back(condition);
    }
    return filter;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    qorfuzz::ByteReader input({data, size});
    const std::size_t readSize = input.Byte();
    const std::uint8_t choice = input.Byte();
    const std::uint32_t index = input.Word();
    const std::uint32_t count = input.Byte();
    const CRecordFilter filter = FilterFrom(input);
    const auto rest = input.Rest();
    const std::string content(reinterpret_cast<const char*>(rest.data()), rest.size());

    CMemoryDataLogSource source(content);
    source.SetReadSize(readSize);
    CViewerSession session(&source);
    CDataLogFile& reader = session.Reader();
    if (!reader.Open("FUZZ.CSV")) {
        FUZZ_CHECK(!source.IsOpen());
        return 0;
    }

    reader.SetReadCount(count);
    const ReadMode mode = kModes[choice % std::size(kModes)];
    FUZZ_CHECK(reader.ReadRecords(mode, index) == ReadResult::Complete);
    session.NoteCacheChanged();
    (void)session.GetRecordSetText();
    std::vector<std::string> columns;
    reader.GetColumnNames(columns);

    const std::size_t body = content.find('\n') + 1;
    const std::uint32_t length = reader.GetRecordLength();
    std::uint32_t previous = 0;
    std::size_t walked = 0;
    std::vector<std::uint32_t> shown;
    session.SetFilter(filter);
    for (const CRecordView record : session.Cache()) {
        FUZZ_CHECK(record.Index() > previous);
        FUZZ_CHECK(record.Index() >= 1 && record.Index() <= reader.GetRecordCount());
        FUZZ_CHECK(record.Line().size() == length);
        const std::size_t slot = body + std::size_t{record.Index() - 1} * length;
        bool found = false;
        for (std::size_t at = slot; at < slot + length && !found; ++at)
            found = content[at - 1] == '\n' && content.compare(at, length, record.Line()) == 0;
        FUZZ_CHECK(found);
        FUZZ_CHECK(record.Line().back() == '\n');
        for (std::size_t i = 0; i < record.FieldCount(); ++i) (void)record.Field(i);
        (void)reader.FormatRecordTime(reader.ParseRecordTime(record));
        if (record.FieldCount() > kFirstTagField && !session.IsRecordFilteredOut(record)) shown.push_back(record.Index());
        previous = record.Index();
        ++walked;
    }
    FUZZ_CHECK(walked == session.Cache().Size());
    // The one filter pass the views share keeps exactly the records the filter shows.
    FUZZ_CHECK(session.UpdateShownRecords({}, {}));
    FUZZ_CHECK(std::equal(shown.begin(), shown.end(), session.ShownRecords().begin(), session.ShownRecords().end()));

    if (mode == ReadMode::All) {
        CCsvSplitter header;
        const std::size_t headerColumns = header.Split(reader.GetHeader());
        CCsvSplitter fields;
        for (std::size_t at = body; at < content.size();) {
            const std::size_t lf = content.find('\n', at);
            if (lf == std::string::npos) break;
            const std::size_t slot = (at - body) / length;
            if (lf + 1 - at == length && slot < reader.GetRecordCount() &&
                fields.Split(std::string_view(content).substr(at, length - 1)) == headerColumns)
                FUZZ_CHECK(session.Cache().Contains(static_cast<std::uint32_t>(slot + 1)));
            at = lf + 1;
        }
    }

    session.ResetFilterDateRange();
    session.ClearCache();
    FUZZ_CHECK(session.Cache().Empty());
    reader.Close();
    FUZZ_CHECK(!source.IsOpen());
    return 0;
}
