#include "platform/assets/JsonDocument.h"

#include "platform/assets/ServerText.h"

namespace quodra {
namespace {

using Json = nlohmann::json;

// nlohmann's own document builder, with a depth count in front of it and the parser's
// message kept for the caller.
class LimitedBuilder {
public:
    LimitedBuilder(Json& root, std::size_t maxDepth) : m_dom(root, false), m_maxDepth(maxDepth) {}

    bool null() { return m_dom.null(); }
    bool boolean(bool v) { return m_dom.boolean(v); }
    bool number_integer(Json::number_integer_t v) { return m_dom.number_integer(v); }
    bool number_unsigned(Json::number_unsigned_t v) { return m_dom.number_unsigned(v); }
    bool number_float(Json::number_float_t v, const Json::string_t& s) { return m_dom.number_float(v, s); }
    bool string(Json::string_t& v) { return m_dom.string(v); }
    bool binary(Json::binary_t& v) { return m_dom.binary(v); }
    bool key(Json::string_t& v) { return m_dom.key(v); }
    bool start_object(std::size_t n) { return Enter() && m_dom.start_object(n); }
    bool end_object() { return Leave() && m_dom.end_object(); }
    bool start_array(std::size_t n) { return Enter() && m_dom.start_array(n); }
    bool end_array() { return Leave() && m_dom.end_array(); }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& error) {
        // The parser quotes what it last read: bytes of the document, maybe a long run of them.
        m_error = ServerText::Escape(Reason(error.what()), 240);
        return false;
    }

    const std::string& Error() const { return m_error; }

private:
    bool Enter() {
        if (++m_depth <= m_maxDepth) return true;
        m_error = "nested deeper than " + std::to_string(m_maxDepth) + " levels";
        return false;
    }
    bool Leave() {
        --m_depth;
        return true;
    }

    // "[json.exception.parse_error.101] parse error at line 1, column 5: syntax error ..."
    // -> "line 1, column 5: syntax error ...".
    static std::string Reason(std::string what) {
        if (what.starts_with("[json.exception.")) {
            const std::size_t close = what.find("] ");
            if (close != std::string::npos) what.erase(0, close + 2);
        }
        if (what.starts_with("parse error at ")) what.erase(0, 15);
        return what;
    }

    nlohmann::detail::json_sax_dom_parser<Json> m_dom;
    std::size_t m_maxDepth;
    std::size_t m_depth = 0;
    std::string m_error;
};

}  // namespace

JsonDocument::Result JsonDocument::Parse(std::string_view text, std::size_t maxDepth) {
    Result result;
    LimitedBuilder builder(result.value, maxDepth);
    const bool parsed = Json::sax_parse(text.begin(), text.end(), &builder, nlohmann::json::input_format_t::json,
                                        /*strict=*/true, /*ignore_comments=*/false);
    if (!parsed || !builder.Error().empty()) {
        result.error = builder.Error().empty() ? "not valid JSON" : builder.Error();
        result.value = nullptr;
    }
    return result;
}

}  // namespace quodra
