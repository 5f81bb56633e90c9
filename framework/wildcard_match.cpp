/*
 * Matches a file name against a pattern with DOS style rules for *, ? and the dot, ignoring the
 * case of ASCII letters. The pattern is cut into tokens and the name into whole UTF-8 characters;
 * Matcher then compares the two by position, trying both ways at each star. Each pair of positions
 * is worked out once and remembered, which keeps patterns with many stars from taking exponential
 * time.
 */
#include "framework/wildcard_match.h"

#include <vector>

namespace fw {
namespace {

enum class Kind { Literal, Star, DosStar, DosQuestion, DosDot };

struct Token {
    Kind kind;
    std::string text;  // the character of a literal
};

// One character: an ASCII byte, or a UTF-8 lead byte with its continuation bytes.
std::vector<std::string> Characters(const std::string& text)
{
    std::vector<std::string> chars;
    for (size_t i = 0; i < text.size();) {
        size_t end = i + 1;
        // A lead byte takes its continuation bytes along, so "é" (0xC3 0xA9) is one character and
        // one ? covers it. A stray continuation byte stands alone, and a cut-off sequence ends
        // with the text.
        if (static_cast<unsigned char>(text[i]) >= 0xC0)
            while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
        chars.push_back(text.substr(i, end - i));
        i = end;
    }
    return chars;
}

std::vector<Token> Tokens(const std::string& pattern)
{
    const std::vector<std::string> chars = Characters(pattern);
    std::vector<Token> tokens;
    for (size_t i = 0; i < chars.size(); ++i) {
        // The meaning of * and . depends on the character that follows: "*.*" becomes DosStar,
        // DosDot, Star, while in "*.txt" the dot is a literal. next is empty at the pattern's end.
        const std::string next = i + 1 < chars.size() ? chars[i + 1] : std::string();
        if (chars[i] == "?")
            tokens.push_back({Kind::DosQuestion, {}});
        else if (chars[i] == "*")
            tokens.push_back({next == "." ? Kind::DosStar : Kind::Star, {}});
        else if (chars[i] == "." && (next.empty() || next == "*" || next == "?"))
            tokens.push_back({Kind::DosDot, {}});
        else
            tokens.push_back({Kind::Literal, chars[i]});
    }
    return tokens;
}

bool SameLetter(const std::string& a, const std::string& b)
{
    // Characters of several bytes must be equal byte for byte, so "É" and "é" differ.
    if (a.size() != 1 || b.size() != 1) return a == b;
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    return lower(a[0]) == lower(b[0]);
}

class Matcher {
public:
    Matcher(const std::string& pattern, const std::string& name)
        : m_tokens(Tokens(pattern)), m_name(Characters(name)), m_memo((m_tokens.size() + 1) * (m_name.size() + 1), 0)
    {
        for (size_t j = 0; j < m_name.size(); ++j)
            if (m_name[j] == ".") m_lastDot = j;
    }

    bool Match(size_t i, size_t j)
    {
        // Both indexes may equal their length, hence the extra row and column in the table. The
        // reference stays valid during the recursion because the table is never resized.
        char& memo = m_memo[i * (m_name.size() + 1) + j];
        if (memo == 0) memo = Compute(i, j) ? 1 : 2;
        return memo == 1;
    }

private:
    bool Compute(size_t i, size_t j)
    {
        const bool atEnd = j == m_name.size();
        if (i == m_tokens.size()) return atEnd;
        const Token& t = m_tokens[i];
        switch (t.kind) {
        case Kind::Literal:
            return !atEnd && SameLetter(t.text, m_name[j]) && Match(i + 1, j + 1);
        case Kind::Star:
            // The star either ends here or takes one more character and stays. Every call advances
            // i or j, so the recursion ends.
            return Match(i + 1, j) || (!atEnd && Match(i, j + 1));
        case Kind::DosStar:  // never runs past the name's last dot
            // For "*.txt" and "a.b.txt" the last dot is at 3: the star can take "a.b" and stop
            // there, where the literal dot matches.
            return Match(i + 1, j) || (!atEnd && (m_lastDot == npos || j < m_lastDot) && Match(i, j + 1));
        case Kind::DosQuestion:
            if (atEnd || m_name[j] == ".") return Match(i + 1, j);
            return Match(i + 1, j + 1);
        case Kind::DosDot:
            // A missing dot counts as present at the name's end, which is how "*.*" also matches
            // "readme".
            if (atEnd) return Match(i + 1, j);
            return m_name[j] == "." && Match(i + 1, j + 1);
        }
        return false;
    }

    static constexpr size_t npos = size_t(-1);
    // The constructor sizes m_memo from the tokens and the name, so both must be declared before
    // it.
    std::vector<Token> m_tokens;
    std::vector<std::string> m_name;
    std::vector<char> m_memo;  // 0 unknown, 1 match, 2 no match
    size_t m_lastDot = npos;
};

}  // namespace

bool WildcardMatch(const std::string& pattern, const std::string& name)
{
    return Matcher(pattern, name).Match(0, 0);
}

}  // namespace fw
