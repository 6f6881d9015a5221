#pragma once

// Reading the PostScript paths that drawing programs put on the clipboard.

#include <QList>

#include <istream>
#include <string>

class QRectF;
class TGraphicsBase;

// A token reader over PostScript text: names, numbers, strings, comments and
// brackets, one at a time. Only what the path reader needs is kept of each
// token: its kind, its text (cut after MaxTokenText bytes) and, for a number,
// its value.
class ipsstream : public std::istream
{
public:
    // Token kinds; the values are bit flags.
    enum Token {
        Name = 0,
        LiteralName = 1,
        String = 2,
        Comment = 4,
        ArrayOpen = 8,
        Close = 16, // "]" or ">"
        ProcOpen = 32,
        ProcClose = 64,
        Integer = 128,
        Real = 256,
        End = 512, // the end of the text, or a token that cannot be read
        HexString = 1024,
        StructuringComment = 2048
    };

    // A name or number this long is no operator and no number of any text we
    // read; keeping more of it would only cost memory.
    static const int MaxTokenText = 256;

    explicit ipsstream(std::streambuf* buffer);

    int next();
    int kind() const { return _kind; }
    // The token's text: a name without its slash, a comment after its "%", a
    // structuring comment's name after its "%%".
    const std::string& text() const { return _text; }
    double number() const { return _number; }
    long long integer() const { return _integer; }
    // A token that could not be read (a malformed radix number, a number too
    // large for a double) ended the text early.
    bool malformed() const { return _malformed; }

    // Looks for `text` within the next `limit` characters and leaves the
    // stream where it begins; false when it is not there.
    bool findText(const char* text, int limit);
    // Reads tokens up to the structuring comment `name` (letter case
    // ignored); false at the end of the text.
    bool findComment(const char* name);
    // Passes over the rest of the current line; the line end stays.
    void skipLine();

private:
    int readName(int first);
    int classify();
    int readRadix(std::size_t hash);

    std::streambuf* _buffer;
    std::string _text;
    double _number = 0.0;
    long long _integer = 0;
    int _kind = End;
    bool _malformed = false;
};

// Reads the paths of PostScript clipboard text into new curves, and its
// bounding box (PostScript points, y upwards) into `rect`. False for a text
// that is not such text or that fails during reading; the curves finished
// before a failure stay in the list.
bool read_eps(std::istream* stream, QList<TGraphicsBase>& curves, QRectF& rect);

// Equal length and equal letters, case ignored.
bool iequals(const std::string& a, const std::string& b);
// Both texts cut to `limit` characters when the limit is not negative; false
// when either pointer is null.
bool iequals(const char* a, const char* b, int limit);
