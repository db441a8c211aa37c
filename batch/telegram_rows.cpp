/*
 * Turns the records of a CSV of telegrams into typed values, with the header row deciding where
 * each column is found. RowReader::Header has to run first, because it fixes the field count that
 * Next holds the later rows to. ReadRowHeader then maps column names to positions, and
 * ReadRowTelegram reads a row through that map. Both of these report a failure by filling the
 * error text and returning nullopt.
 */
#include "batch/telegram_rows.h"

#include "batch/batch.h"
#include "telegram/text_format.h"

namespace lumitel {

std::optional<RowHeader> ReadRowHeader(const std::vector<std::string>& fields, std::string& error) {
    RowHeader header;
    header.width = fields.size();
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const std::string_view name = TrimBlanks(fields[i]);
        for (std::size_t c = 0; c < RowColumnNames.size(); ++c) {
            if (name != RowColumnNames[c]) continue;
            // Positions start at -1, so 0 or more means the name was met before: in
            // "type,value,type" the third field finds at[1] already 0.
            if (header.at[c] >= 0) {
                error = "the header has the column '" + std::string(name) + "' twice";
                return std::nullopt;
            }
            header.at[c] = static_cast<int>(i);
        }
    }
    return header;
}

// The fields must be as many as the header's, which RowReader::Next checks, because the positions
// index them unchecked. typeText is a view, so the fields must outlive the result.
std::optional<RowTelegram> ReadRowTelegram(const std::vector<std::string>& fields,
                                           const RowHeader& header, ProntoVariant variant,
                                           bool repetition, std::string& error) {
    RowTelegram row;
    row.variant = variant;
    row.repetition = repetition;
    if (header.Has(RowColumn::Type)) {
        row.typeText = TrimBlanks(fields[header[RowColumn::Type]]);
        std::optional<std::uint32_t> type = ParseTypeCode(row.typeText);
        if (!type) {
            error = "type '" + std::string(row.typeText) +
                    "' is not a hexadecimal type code of at most 32 bits";
            return std::nullopt;
        }
        row.type = *type;
    }
    if (header.Has(RowColumn::Variant)) {
        const std::string_view text = TrimBlanks(fields[header[RowColumn::Variant]]);
        if (EqualsNoCase(text, "ng")) {
            row.variant = ProntoVariant::Ng;
        } else if (EqualsNoCase(text, "standard")) {
            row.variant = ProntoVariant::Standard;
        } else if (!text.empty()) {
            error = "variant '" + std::string(text) + "'; expected standard, ng or nothing";
            return std::nullopt;
        }
    }
    if (header.Has(RowColumn::Repeat)) {
        const std::string_view text = TrimBlanks(fields[header[RowColumn::Repeat]]);
        if (text == "0" || text == "1") {
            row.repetition = text == "1";
        } else if (!text.empty()) {
            error = "repeat '" + std::string(text) + "'; expected 0, 1 or nothing";
            return std::nullopt;
        }
    }
    return row;
}

bool RowReader::Header(CsvRecord& record) {
    if (!m_csv.Next(record)) return false;
    m_width = record.fields.size();
    return true;
}

bool RowReader::Next(CsvRecord& record) {
    while (m_csv.Next(record)) {
        if (!record.error.empty()) return true;
        // Tested before the width, so that a blank line is not reported as one field where more
        // were expected.
        if (record.fields.size() == 1 && record.fields[0].empty()) continue;  // a blank line
        if (record.fields.size() != m_width) {
            record.error = std::to_string(record.fields.size()) + " fields, expected " +
                           std::to_string(m_width) + " as in the header";
        }
        return true;
    }
    return false;
}

}  // namespace lumitel
