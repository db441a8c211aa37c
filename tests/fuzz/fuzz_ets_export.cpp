// The reader of group address exports (CSV in its layouts, XML through our
// own strict reader) on any bytes: it either fails with a message or gives
// addresses whose text reads back as the same word; and the datapoint type
// parser's text reads back as the same type.
#include <string_view>

#include "fuzz_input.h"
#include "project/ets_export.h"
#include "telegram/datapoint_types.h"

using namespace lumitel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::string error;
    std::optional<project::EtsExport> project = project::ReadEtsExport(bytes, error);
    LUMITEL_FUZZ_CHECK(project.has_value() == error.empty());
    if (project) {
        for (const project::EtsGroupAddress& address : project->addresses) {
            LUMITEL_FUZZ_CHECK(project::ParseExportAddress(address.addressText) == address.address);
            LUMITEL_FUZZ_CHECK(address.line >= 1);
            for (const std::string& written : address.datapointTypes) {
                std::optional<DatapointType> type = ParseDatapointType(written);
                if (type)
                    LUMITEL_FUZZ_CHECK(ParseDatapointType(DatapointTypeText(*type)) == type ||
                                       !type->sub);
            }
        }
    }
    return 0;
}
