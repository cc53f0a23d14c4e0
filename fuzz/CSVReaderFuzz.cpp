// Feeds arbitrary text to the CSV reader: any text must give rows (or none) without a crash, and
// every value must read back as text.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/CSVReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (const CsvRow& row : CSVReader::Parse(text)) {
        for (const auto& [column, value] : row) CSVReader::ToText(value);
    }
    return 0;
}
