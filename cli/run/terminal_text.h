// Messages as a terminal shows them: a name may hold control characters (an
// escape sequence the terminal would obey, a bell, a line break that splits
// one message in two), which are shown escaped instead, as \x1b, \a or \n,
// so that every message stays one line of plain text.
#pragma once

#include <memory>
#include <ostream>
#include <streambuf>
#include <string>

namespace tamomakemenu {

// `text` with its control characters (C0, DEL and, in UTF-8, C1 and the
// marks of the text's direction) escaped.
std::string EscapedForTerminal(const std::string& text);

// A stream of whole messages for `out`: each flush (std::endl) writes what
// came since the last one as one line, escaped, its final line break kept.
class EscapedLines : public std::ostream {
public:
    explicit EscapedLines(std::ostream& out);
    ~EscapedLines() override;

private:
    std::unique_ptr<std::streambuf> m_buffer;
};

}  // namespace tamomakemenu
