// Texts held to a number of lines: the part of a text that takes lines, and the cut line.
#include "line_clamp.h"

#include <unicode/brkiter.h>
#include <unicode/uchar.h>
#include <unicode/utext.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <cstdint>
#include <vector>

namespace kit {
namespace {

// White space and control characters (a tab, a carriage return).
bool is_blank(UChar32 c) { return u_isUWhiteSpace(c) || u_charType(c) == U_CONTROL_CHAR; }

// Shows no ink: blank, or a character drawn as nothing (a joiner, a direction mark, a variation
// selector), which may belong to the cluster before it.
bool is_invisible(UChar32 c) { return is_blank(c) || u_hasBinaryProperty(c, UCHAR_DEFAULT_IGNORABLE_CODE_POINT); }

bool is_line_break(UChar32 c) { return c == u'\n' || c == 0x2028 || c == 0x2029; }

std::unique_ptr<QTextLayout> one_line(const QString& text, const QFont& font, const QTextOption& option, qreal width) {
    auto layout = std::make_unique<QTextLayout>(text, font);
    layout->setCacheEnabled(true);
    layout->setTextOption(option);
    layout->beginLayout();
    if (QTextLine line = layout->createLine(); line.isValid()) line.setLineWidth(width);
    layout->endLayout();
    return layout;
}

// Every place between grapheme clusters of `text`, from 0 to its length.
std::vector<int> cluster_ends(const QString& text) {
    thread_local const std::unique_ptr<icu::BreakIterator> clusters = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> it(
            icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        return U_SUCCESS(status) ? std::move(it) : nullptr;
    }();
    std::vector<int> ends;
    UErrorCode status = U_ZERO_ERROR;
    icu::LocalUTextPointer source(
        utext_openUChars(nullptr, reinterpret_cast<const UChar*>(text.utf16()), text.size(), &status));
    if (clusters) clusters->setText(source.getAlias(), status);
    if (clusters && U_SUCCESS(status)) {
        for (int32_t at = clusters->first(); at != icu::BreakIterator::DONE; at = clusters->next()) ends.push_back(at);
        return ends;
    }
    // Without ICU's rules, at least never inside a surrogate pair.
    for (int at = 0; at <= text.size(); ++at)
        if (at == text.size() || !text.at(at).isLowSurrogate()) ends.push_back(at);
    return ends;
}

}  // namespace

int last_cluster_start(const QString& text) {
    const std::vector<int> ends = cluster_ends(text);
    return ends.size() < 2 ? 0 : ends[ends.size() - 2];
}

bool shows_nothing(QStringView text) {
    for (qsizetype i = 0; i < text.size();) {
        UChar32 c = 0;
        U16_NEXT(text.utf16(), i, text.size(), c);
        if (!is_invisible(c)) return false;
    }
    return true;
}

std::string_view visible_lines(std::string_view text) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    std::size_t begin = 0, first = text.size();
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t at = i;
        UChar32 c = 0;
        U8_NEXT_OR_FFFD(bytes, i, text.size(), c);
        if (!is_invisible(c)) {
            first = at;
            break;
        }
        if (is_line_break(c)) begin = i;
    }
    if (first == text.size()) return text.substr(text.size());
    // Only blank space goes from the end: an invisible character there may end a cluster (the
    // tags of a flag, an emoji's variation selector).
    std::size_t end = text.size();
    while (end > first) {
        // The character that ends there; bytes that do not make one read as U+FFFD, which shows.
        std::size_t start = end - 1;
        while (start > first && end - start < 4 && U8_IS_TRAIL(bytes[start])) --start;
        std::size_t next = start;
        UChar32 c = 0;
        U8_NEXT_OR_FFFD(bytes, next, end, c);
        if (next != end || !is_blank(c)) break;
        end = start;
    }
    return text.substr(begin, end - begin);
}

std::unique_ptr<QTextLayout> ellipsized_line(const QString& line, const QFont& font, const QTextOption& paragraph,
                                             qreal width) {
    QTextOption option = paragraph;
    option.setWrapMode(QTextOption::NoWrap);
    const auto with_ellipsis = [&](int end) {
        QString kept = line.left(end);
        while (!kept.isEmpty() && kept.back().isSpace()) kept.chop(1);
        return one_line(kept + QChar(0x2026), font, option, width);
    };
    // Each cluster kept widens the line: the most that fits is found by halving.
    const std::vector<int> ends = cluster_ends(line);
    std::unique_ptr<QTextLayout> best = with_ellipsis(0);
    std::size_t fits = 0, fails = ends.size();
    while (fails - fits > 1) {
        const std::size_t mid = fits + (fails - fits) / 2;
        std::unique_ptr<QTextLayout> laid = with_ellipsis(ends[mid]);
        if (laid->lineAt(0).naturalTextWidth() <= width) {
            fits = mid;
            best = std::move(laid);
        } else {
            fails = mid;
        }
    }
    return best;
}

}  // namespace kit
