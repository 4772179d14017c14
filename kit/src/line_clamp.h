// Texts held to a number of lines: the part of a text that takes lines, and the cut line that
// ends in an ellipsis.
#pragma once

#include <QFont>
#include <QString>
#include <QTextLayout>
#include <QTextOption>
#include <memory>
#include <string_view>

namespace kit {

// `text` from the start of the line that holds its first visible character to the end of its
// last character that is not blank space: blank lines before it and blank space after it show
// nothing, so they never take one of the limited lines. Empty when nothing in it is visible.
std::string_view visible_lines(std::string_view text);

// Where the last grapheme cluster of `text` starts: a text cut short ends there, as the cluster
// it ends in may go on past the cut.
int last_cluster_start(const QString& text);

// Whether `text` paints nothing: white space, control and format characters only.
bool shows_nothing(QStringView text);

// `line` shortened by whole grapheme clusters, with the blank space before the ellipsis
// dropped, until it and an ellipsis fit `width`; laid out as one line in the direction of
// `paragraph`, so a right-to-left paragraph's ellipsis ends it on the left. The ellipsis alone
// where nothing more fits.
std::unique_ptr<QTextLayout> ellipsized_line(const QString& line, const QFont& font, const QTextOption& paragraph,
                                             qreal width);

}  // namespace kit
