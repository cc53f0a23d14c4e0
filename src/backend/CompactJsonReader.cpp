/*
 * Parses by recursive descent: Whole asks Value, which picks a method from the first byte, and
 * Object and Array call Value again for what they hold. The methods share the reading point at_,
 * which only moves forward, and the depth count. A false from any of them travels straight up to
 * Read, which drops the half-built tree, so no method has to undo what it wrote or counted.
 */
#include "backend/CompactJsonReader.h"

#include "text/Utf8.h"

#include <cstdint>
#include <string>
#include <utility>

namespace backend {
namespace {

// The largest such number, 999999999999999999, is below the signed limit of 9223372036854775807,
// so counting digits replaces an overflow check.
constexpr int kMaxIntegerDigits = 18;  // digits that fit a signed 64-bit integer whatever they are

// One pass over the text; every step answers false where the text leaves plain JSON.
class Pass {
public:
    Pass(std::string_view text, int maxDepth) : at_(text.data()), end_(text.data() + text.size()), maxDepth_(maxDepth) {}

    bool Whole(nlohmann::json& out) {
        if (!Value(out)) return false;
        SkipBlanks();
        // Anything but blanks behind the value, as in "1 2", leaves at_ short of the end and the
        // text is turned down.
        return at_ == end_;
    }

private:
    void SkipBlanks() {
        while (at_ != end_ && (*at_ == ' ' || *at_ == '\n' || *at_ == '\r' || *at_ == '\t')) ++at_;
    }

    bool Take(char expected) {
        SkipBlanks();
        if (at_ == end_ || *at_ != expected) return false;
        ++at_;
        return true;
    }

    bool Value(nlohmann::json& out) {
        SkipBlanks();
        if (at_ == end_) return false;
        switch (*at_) {
            case '{': return Object(out);
            case '[': return Array(out);
            case '"': {
                std::string text;
                if (!String(text)) return false;
                out = std::move(text);
                return true;
            }
            case 't': return Literal("true", true, out);
            case 'f': return Literal("false", false, out);
            case 'n': return Literal("null", nullptr, out);
            // Every other first byte lands here, including a stray bracket or letter; Integer then
            // finds no digits and answers false.
            default: return Integer(out);
        }
    }

    bool Object(nlohmann::json& out) {
        // Checked before going deeper, which bounds the recursion: with a limit of 2, [[1]] reads
        // and [[[1]]] does not.
        if (depth_ >= maxDepth_) return false;
        ++depth_;
        ++at_;
        out = nlohmann::json::object();
        auto& members = out.get_ref<nlohmann::json::object_t&>();
        SkipBlanks();
        if (at_ != end_ && *at_ == '}') {
            ++at_;
            --depth_;
            return true;
        }
        while (true) {
            SkipBlanks();
            // Reached after a comma too, so a trailing comma before the closing brace fails here.
            if (at_ == end_ || *at_ != '"') return false;
            std::string name;
            nlohmann::json value;
            if (!String(name) || !Take(':') || !Value(value)) return false;
            // Names mostly come in order (a tree written out lists them so): each then goes
            // straight to the end.
            if (members.empty() || members.rbegin()->first < name) {
                members.emplace_hint(members.end(), std::move(name), std::move(value));
            } else {
                // Names out of order or repeated come this way. Assigning rather than inserting
                // lets the last of two equal names win: a:1 followed by a:2 leaves 2.
                members.insert_or_assign(std::move(name), std::move(value));
            }
            SkipBlanks();
            if (at_ == end_) return false;
            const char next = *at_++;
            if (next == '}') break;
            if (next != ',') return false;
        }
        --depth_;
        return true;
    }

    bool Array(nlohmann::json& out) {
        if (depth_ >= maxDepth_) return false;
        ++depth_;
        ++at_;
        out = nlohmann::json::array();
        auto& elements = out.get_ref<nlohmann::json::array_t&>();
        SkipBlanks();
        if (at_ != end_ && *at_ == ']') {
            ++at_;
            --depth_;
            return true;
        }
        while (true) {
            // The element is built in its final place. Nested calls add only to their own arrays,
            // so the reference from back() stays valid while Value fills it.
            elements.emplace_back();
            if (!Value(elements.back())) return false;
            SkipBlanks();
            if (at_ == end_) return false;
            const char next = *at_++;
            if (next == ']') break;
            if (next != ',') return false;
        }
        --depth_;
        return true;
    }

    // A string whose opening quote is at the reading point; runs of plain bytes are copied at once.
    bool String(std::string& out) {
        ++at_;
        bool beyondAscii = false;
        while (true) {
            const char* run = at_;
            // The cast matters where char is signed: bytes from 0x80 up would otherwise be
            // negative and be taken for control characters.
            while (at_ != end_ && *at_ != '"' && *at_ != '\\' && static_cast<unsigned char>(*at_) >= 0x20) {
                beyondAscii = beyondAscii || static_cast<unsigned char>(*at_) >= 0x80;
                ++at_;
            }
            out.append(run, at_);
            // The run stopped at the end of the text, at a bare control character, or at a quote
            // or backslash; only the last two may go on.
            if (at_ == end_ || static_cast<unsigned char>(*at_) < 0x20) return false;
            if (*at_++ == '"') break;
            if (at_ == end_) return false;
            switch (*at_++) {
                case '"': out += '"'; break;
                case '\\': out += '\\'; break;
                case '/': out += '/'; break;
                case 'b': out += '\b'; break;
                case 'f': out += '\f'; break;
                case 'n': out += '\n'; break;
                case 'r': out += '\r'; break;
                case 't': out += '\t'; break;
                default: return false;
            }
        }
        // Escapes write only ASCII, so the text is well-formed exactly where the bytes sent were.
        return !beyondAscii || text::Utf8::IsValid(out);
    }

    bool Literal(std::string_view word, nlohmann::json value, nlohmann::json& out) {
        // The length is compared first so that the view never reaches past the end. What follows
        // the word is left to the caller, which refuses the x of "truex".
        if (static_cast<size_t>(end_ - at_) < word.size() || std::string_view(at_, word.size()) != word) return false;
        at_ += word.size();
        out = std::move(value);
        return true;
    }

    bool Integer(nlohmann::json& out) {
        const bool negative = *at_ == '-';
        if (negative) ++at_;
        const char* digits = at_;
        uint64_t magnitude = 0;
        while (at_ != end_ && *at_ >= '0' && *at_ <= '9') {
            // A long run of digits may wrap this unsigned sum, which is harmless because the count
            // below then rejects the number.
            magnitude = magnitude * 10 + static_cast<uint64_t>(*at_ - '0');
            ++at_;
        }
        const auto count = at_ - digits;
        // Turns down a lone minus sign and leading zeros such as 007, while a single 0 passes.
        if (count == 0 || count > kMaxIntegerDigits || (*digits == '0' && count > 1)) return false;
        // A fraction or an exponent makes a floating-point number, which the parser reads.
        if (at_ != end_ && (*at_ == '.' || *at_ == 'e' || *at_ == 'E')) return false;
        if (negative) {
            // The type assigned decides the kind of number stored: signed here, unsigned below, so
            // 5 and -5 end up as different kinds.
            out = -static_cast<int64_t>(magnitude);
        } else {
            out = magnitude;
        }
        return true;
    }

    const char* at_;
    const char* end_;
    int maxDepth_;
    int depth_ = 0;
};

}  // namespace

std::optional<nlohmann::json> CompactJsonReader::Read(std::string_view text, int maxDepth) {
    nlohmann::json tree;
    if (!Pass(text, maxDepth).Whole(tree)) return std::nullopt;
    return tree;
}

}  // namespace backend
