#pragma once

#include <optional>
#include <string>
#include <string_view>

// The lines of a Scala text (.scl or .kbm), as both formats have them: lines that start with "!"
// are comments, and each value is the first word of its line, whatever follows it being ignored.
class ScalaText
{
public:
    explicit ScalaText (std::string_view text) noexcept
        : remaining (text) {}

    // The next line that is not a comment, without its line ending; none at the end of the text.
    std::optional<std::string_view> nextLine() noexcept;
    // The next line that is neither a comment nor blank.
    std::optional<std::string_view> nextValueLine() noexcept;
    int getLineNumber() const noexcept { return lineNumber; }

    static std::string_view firstWord (std::string_view line) noexcept;
    static std::optional<long> parseWhole (std::string_view word) noexcept;
    static std::optional<double> parseDecimal (std::string_view word) noexcept;

    // Why a text of the named kind cannot be read, as one line; a text that is not text at all,
    // or too long, is caught here before any line is read.
    static std::string refusalOfText (std::string_view text, const char* kind);
    static std::string quoted (std::string_view line);

private:
    std::string_view remaining;
    int lineNumber = 0;
};
