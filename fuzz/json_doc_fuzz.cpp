// The flat JSON reader against the JSON library on any bytes: both accept or both refuse (but
// for a key written twice in one object, which only the flat reader refuses), and what they
// accept reads the same. The library ends its input at a NUL byte; the flat reader refuses
// one, which valid JSON never holds outside a string's escapes.

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string_view>

#include "fuzz_support.h"
#include "platform/core/json_doc.h"
#include "platform/core/json_input.h"
#include "support/json_doc_compare.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::string_view text = bytes.substr(0, bytes.find('\0'));
    if (text.size() < bytes.size()) fuzzing::require(!engine::parse_json_doc(bytes).document);
    const auto flat = engine::parse_json_doc(text);
    const auto library = engine::parse_json<nlohmann::ordered_json>(text);
    fuzzing::require(flat.document.has_value() == flat.error.empty());
    if (!library.document) {
        fuzzing::require(!flat.document);
        return 0;
    }
    if (!flat.document) {
        fuzzing::require(flat.error.starts_with("duplicate key"));
        return 0;
    }
    fuzzing::require(testing_support::to_library_json(flat.document->root()).dump() ==
                     library.document->dump());
    return 0;
}
