/*
 * Walks through a text line by line and turns single words into numbers. nextLine and
 * nextValueLine share one cursor, so each call uses up the text it passes and a line cannot be
 * fetched twice. The lines and words they hand out are views into the caller's text, which has to
 * outlive them. The parsers report bad input as an empty optional and leave the message to the
 * caller.
 */
#include "ScalaText.h"

#include "ScalaScale.h"

#include <charconv>
#include <cmath>

namespace
{
bool isBlank (char c) noexcept
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v';
}

std::string_view trimmed (std::string_view line) noexcept
{
    while (! line.empty() && isBlank (line.front()))
        line.remove_prefix (1);
    while (! line.empty() && isBlank (line.back()))
        line.remove_suffix (1);
    return line;
}
} // namespace

std::optional<std::string_view> ScalaText::nextLine() noexcept
{
    while (! remaining.empty())
    {
        const auto end = remaining.find ('\n');
        auto line = remaining.substr (0, end);
        // The cursor and the line number move on before the comment test, so comment lines count
        // too and messages give the line's true place in the file. A last line without a newline
        // uses up the rest.
        remaining.remove_prefix (end == std::string_view::npos ? remaining.size() : end + 1);
        ++lineNumber;

        if (! line.empty() && line.back() == '\r')
            line.remove_suffix (1);
        if (line.empty() || line.front() != '!')
            return line;
    }
    return std::nullopt;
}

std::optional<std::string_view> ScalaText::nextValueLine() noexcept
{
    for (auto line = nextLine(); line.has_value(); line = nextLine())
        if (! trimmed (*line).empty())
            return line;
    return std::nullopt;
}

std::string_view ScalaText::firstWord (std::string_view line) noexcept
{
    line = trimmed (line);
    size_t length = 0;
    while (length < line.size() && ! isBlank (line[length]))
        ++length;
    return line.substr (0, length);
}

std::optional<long> ScalaText::parseWhole (std::string_view word) noexcept
{
    if (! word.empty() && word.front() == '+')
        word.remove_prefix (1);
    long value = 0;
    const auto* end = word.data() + word.size();
    // from_chars accepts a minus but no plus, which is why the plus was removed above. The checks
    // below turn away trailing characters, as in "12x", and values too large for a long.
    const auto result = std::from_chars (word.data(), end, value);
    if (word.empty() || result.ec != std::errc() || result.ptr != end)
        return std::nullopt;
    return value;
}

std::optional<double> ScalaText::parseDecimal (std::string_view word) noexcept
{
    if (! word.empty() && word.front() == '+')
        word.remove_prefix (1);
    double value = 0.0;
    const auto* end = word.data() + word.size();
    // Fixed notation only: neither format writes exponents, "inf" or "nan".
    const auto result = std::from_chars (word.data(), end, value, std::chars_format::fixed);
    // The fixed format stops at an exponent, so "1e3" fails the end test; "inf" and "nan" can
    // still parse, and isfinite drops them.
    if (word.empty() || result.ec != std::errc() || result.ptr != end || ! std::isfinite (value))
        return std::nullopt;
    return value;
}

std::string ScalaText::refusalOfText (std::string_view text, const char* kind)
{
    if (text.size() > ScalaScale::maxTextBytes)
        return std::string ("The ") + kind + " is over 64 KiB: not a file of this kind";
    // Searches the view's whole length, so a zero byte is found wherever it stands.
    if (text.find ('\0') != std::string_view::npos)
        return std::string ("The ") + kind + " is not text";
    return {};
}

std::string ScalaText::quoted (std::string_view line)
{
    constexpr size_t longest = 40; // characters shown of a line, so the message stays one short line
    line = trimmed (line);
    if (line.size() <= longest)
        return "\"" + std::string (line) + "\"";

    // Cut before a whole character, never inside one of UTF-8's multi-byte sequences.
    auto cut = longest;
    // line[cut] is the first byte left out. If it is a continuation byte (10xxxxxx), the cut would
    // split a character, so it moves back: a two-byte character at 39 and 40 is dropped whole.
    while (cut > 0 && (static_cast<unsigned char> (line[cut]) & 0xc0) == 0x80)
        --cut;
    return "\"" + std::string (line.substr (0, cut)) + "...\"";
}
