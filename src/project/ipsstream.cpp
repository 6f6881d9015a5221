#include "project/ipsstream.h"

#include "geometry/vCurve.h"

#include <QRectF>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

namespace {

const int Eof = std::char_traits<char>::eof();

inline bool isSeparator(int c)
{
    return c <= 32 || c >= 128;
}

inline bool isDelimiter(int c)
{
    switch (c) {
    case '(': case ')': case '<': case '>': case '[': case ']': case '{': case '}': case '/': case '%':
        return true;
    default:
        return false;
    }
}

inline bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// A comment runs to its line's end, never further.
inline bool isLineEnd(int c)
{
    return c == '\n' || c == '\r' || c == '\f';
}

inline int lower(int c)
{
    return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c;
}

// Whether the name has the form of a real number: digits with an optional
// leading "-", at most one "." (before any exponent), then optionally an "e"
// or "E" right after a digit with an optional "-" and at least one digit;
// the last part ends with a digit.
bool realForm(const std::string& t)
{
    std::size_t i = 0;
    const std::size_t n = t.size();
    if (i < n && t[i] == '-')
        ++i;
    bool digits = false;
    bool dot = false;
    for (; i < n; ++i) {
        const char c = t[i];
        if (isDigit(c)) {
            digits = true;
        } else if (c == '.' && !dot) {
            dot = true;
        } else {
            break;
        }
    }
    if (!digits)
        return false;
    if (i == n)
        return isDigit(t[n - 1]);
    if ((t[i] != 'e' && t[i] != 'E') || !isDigit(t[i - 1]))
        return false;
    ++i;
    if (i < n && t[i] == '-')
        ++i;
    if (i == n)
        return false;
    for (; i < n; ++i) {
        if (!isDigit(t[i]))
            return false;
    }
    return true;
}

// A real of at most 15 significant digits and a power of ten within 22 is
// the quotient or product of two doubles that hold their values exactly, so
// one operation gives the correctly rounded value: the common case, without
// the general conversion. False leaves the number to that conversion.
bool exactReal(const std::string& t, double& value)
{
    static const double powers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                    1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    const char* p = t.data();
    const char* end = p + t.size();
    const bool negative = *p == '-';
    if (negative)
        ++p;
    long long mantissa = 0;
    int digits = 0;
    int scale = 0;
    bool dot = false;
    for (; p < end && *p != 'e' && *p != 'E'; ++p) {
        if (*p == '.') {
            dot = true;
            continue;
        }
        if (mantissa == 0 && *p == '0') {
            if (dot)
                --scale;
            continue;
        }
        if (++digits > 15)
            return false;
        mantissa = mantissa * 10 + (*p - '0');
        if (dot)
            --scale;
    }
    if (p < end) {
        ++p;
        const bool negativeExponent = *p == '-';
        if (negativeExponent)
            ++p;
        int exponent = 0;
        for (; p < end; ++p) {
            exponent = exponent * 10 + (*p - '0');
            if (exponent > 400)
                return false;
        }
        scale += negativeExponent ? -exponent : exponent;
    }
    if (scale > 22 || scale < -22)
        return false;
    const double m = double(mantissa);
    value = scale >= 0 ? m * powers[scale] : m / powers[-scale];
    if (negative)
        value = -value;
    return true;
}

// A number whose magnitude passes this is no coordinate of any drawing (it
// is some 350 km); refusing it keeps every later sum finite.
const double MaxCoordinate = 1e9;
// What one paste may build: far beyond any drawing a clipboard carries, well
// inside what the program can hold.
const int MaxNodes = 8000000;
const int MaxCurves = 500000;
const int MaxOperands = 500;

bool samePoint(const QPointF& a, const QPointF& b)
{
    const auto same = [](double u, double v) {
        const double tolerance = (u == 0.0 || v == 0.0) ? 1e-12 : 1e-12 * std::max(std::fabs(u), std::fabs(v));
        return std::fabs(u - v) <= tolerance;
    };
    return same(a.x(), b.x()) && same(a.y(), b.y());
}

} // namespace

ipsstream::ipsstream(std::streambuf* buffer)
    : std::istream(buffer)
    , _buffer(buffer)
{
    _text.reserve(MaxTokenText + 1);
}

int ipsstream::next()
{
    _text.clear();
    if (_malformed || !_buffer)
        return _kind = End;
    int c;
    do {
        c = _buffer->sbumpc();
        if (c == Eof)
            return _kind = End;
    } while (isSeparator(c));

    switch (c) {
    case '%': {
        if (_buffer->sgetc() == '%') {
            _buffer->sbumpc();
            const int first = _buffer->sgetc();
            if (first == Eof || isSeparator(first) || isDelimiter(first))
                return _kind = StructuringComment;
            _buffer->sbumpc();
            readName(first);
            return _kind = StructuringComment;
        }
        for (;;) {
            c = _buffer->sgetc();
            if (c == Eof || isLineEnd(c))
                break;
            _buffer->sbumpc();
            if (int(_text.size()) < MaxTokenText)
                _text.push_back(char(c));
        }
        return _kind = Comment;
    }
    case '(': {
        int depth = 1;
        for (;;) {
            c = _buffer->sbumpc();
            if (c == Eof)
                return _kind = End;
            if (c == '\\') {
                // The escaped character is text, never a parenthesis that counts.
                c = _buffer->sbumpc();
                if (c == Eof)
                    return _kind = End;
            } else if (c == '(') {
                ++depth;
            } else if (c == ')' && --depth == 0) {
                return _kind = String;
            }
            if (int(_text.size()) < MaxTokenText) {
                if (c == '\r')
                    _text += "\\r";
                else if (c == '\n')
                    _text += "\\n";
                else
                    _text.push_back(char(c));
            }
        }
    }
    case '/': {
        const int first = _buffer->sgetc();
        if (first == Eof || isSeparator(first) || isDelimiter(first))
            return _kind = LiteralName;
        _buffer->sbumpc();
        readName(first);
        return _kind = LiteralName;
    }
    case '<':
        for (;;) {
            c = _buffer->sbumpc();
            if (c == Eof)
                return _kind = End;
            if (c == '>')
                return _kind = HexString;
            if (std::isxdigit(c) && int(_text.size()) < MaxTokenText)
                _text.push_back(char(c));
        }
    case '>':
    case ']':
        return _kind = Close;
    case '[':
        return _kind = ArrayOpen;
    case '{':
        return _kind = ProcOpen;
    case '}':
        return _kind = ProcClose;
    default:
        return _kind = readName(c) ? classify() : Name;
    }
}

// Reads a name whose first character is taken; false when it was too long
// to be kept whole.
int ipsstream::readName(int first)
{
    _text.push_back(char(first));
    if (first == ':')
        return true;
    bool whole = true;
    for (;;) {
        const int c = _buffer->sgetc();
        if (c == Eof || isSeparator(c) || isDelimiter(c))
            break;
        _buffer->sbumpc();
        if (int(_text.size()) < MaxTokenText)
            _text.push_back(char(c));
        else
            whole = false;
        if (c == ':')
            break;
    }
    return whole;
}

int ipsstream::classify()
{
    const std::string& t = _text;
    const char c0 = t[0];
    if (!isDigit(c0) && c0 != '-' && c0 != '.')
        return Name;

    // Integer: an optional "-", then decimal digits.
    std::size_t i = c0 == '-' ? 1 : 0;
    std::size_t digits = 0;
    long long value = 0;
    for (; i < t.size() && isDigit(t[i]); ++i, ++digits) {
        if (digits < 18)
            value = value * 10 + (t[i] - '0');
    }
    if (digits > 0 && i == t.size()) {
        if (digits <= 18) {
            _integer = c0 == '-' ? -value : value;
            _number = double(_integer);
        } else {
            std::from_chars(t.data(), t.data() + t.size(), _number);
            if (!std::isfinite(_number)) {
                _malformed = true;
                return End;
            }
            _integer = _number < 0 ? std::numeric_limits<long long>::min() : std::numeric_limits<long long>::max();
        }
        return Integer;
    }
    if (isDigit(c0) && i < t.size() && t[i] == '#' && c0 != '-')
        return readRadix(i);
    if (!realForm(t))
        return Name;
    _integer = 0;
    if (exactReal(t, _number))
        return Real;

    const auto result = std::from_chars(t.data(), t.data() + t.size(), _number);
    if (result.ec == std::errc::result_out_of_range) {
        // Too small for a double is zero; too large is no number we can use.
        const std::size_t e = t.find_first_of("eE");
        const bool negativeExponent = e != std::string::npos && e + 1 < t.size() && t[e + 1] == '-';
        const std::size_t whole = t.find_first_not_of("-0");
        const bool belowOne = whole == std::string::npos || t[whole] == '.';
        if (!negativeExponent && !(belowOne && e == std::string::npos)) {
            _malformed = true;
            return End;
        }
        _number = 0.0;
    } else if (result.ec != std::errc() || result.ptr != t.data() + t.size() || !std::isfinite(_number)) {
        _malformed = true;
        return End;
    }
    _integer = 0;
    return Real;
}

// base#digits: the base from 2 to 26, each digit a figure or a letter below
// the base. Anything else is malformed and ends the reading.
int ipsstream::readRadix(std::size_t hash)
{
    const std::string& t = _text;
    int base = 0;
    for (std::size_t i = 0; i < hash; ++i) {
        base = base * 10 + (t[i] - '0');
        if (base > 26)
            break;
    }
    if (base < 2 || base > 26 || hash + 1 >= t.size()) {
        _malformed = true;
        return End;
    }
    double value = 0.0;
    for (std::size_t i = hash + 1; i < t.size(); ++i) {
        const int c = lower(static_cast<unsigned char>(t[i]));
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'z')
            digit = c - 'a' + 10;
        else
            digit = base;
        if (digit >= base) {
            _malformed = true;
            return End;
        }
        value = value * base + digit;
    }
    if (!std::isfinite(value)) {
        _malformed = true;
        return End;
    }
    _number = value;
    _integer = value < 9.2e18 ? static_cast<long long>(value) : std::numeric_limits<long long>::max();
    return Integer;
}

bool ipsstream::findText(const char* text, int limit)
{
    const int length = text ? int(std::strlen(text)) : 0;
    if (length == 0 || !_buffer)
        return false;
    // The last `length` characters read, compared with the text at each step.
    std::string window;
    window.reserve(std::size_t(length) + 1);
    for (int read = 0; read < limit; ++read) {
        const int c = _buffer->sbumpc();
        if (c == Eof)
            return false;
        window.push_back(char(c));
        if (int(window.size()) > length)
            window.erase(0, 1);
        if (int(window.size()) == length && window.compare(0, std::string::npos, text) == 0) {
            for (int i = 0; i < length; ++i) {
                if (_buffer->sungetc() == Eof)
                    return false;
            }
            return true;
        }
    }
    return false;
}

bool ipsstream::findComment(const char* name)
{
    const std::string wanted(name ? name : "");
    for (;;) {
        const int kind = next();
        if (kind == End)
            return false;
        if (kind == StructuringComment && iequals(_text, wanted))
            return true;
    }
}

void ipsstream::skipLine()
{
    if (!_buffer)
        return;
    for (;;) {
        const int c = _buffer->sgetc();
        if (c == Eof || isLineEnd(c))
            return;
        _buffer->sbumpc();
    }
}

bool iequals(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (lower(static_cast<unsigned char>(a[i])) != lower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

bool iequals(const char* a, const char* b, int limit)
{
    if (!a || !b)
        return false;
    std::size_t la = std::strlen(a);
    std::size_t lb = std::strlen(b);
    if (limit >= 0) {
        la = std::min(la, std::size_t(limit));
        lb = std::min(lb, std::size_t(limit));
    }
    if (la != lb)
        return false;
    for (std::size_t i = 0; i < la; ++i) {
        if (lower(static_cast<unsigned char>(a[i])) != lower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

namespace {

// The state of one reading: the operand stack, the path being built and the
// curves finished so far.
class PathBuilder
{
public:
    explicit PathBuilder(QList<TGraphicsBase>& curves) : _curves(curves), _unpainted(curves.size())
    {
        _path.reserve(64);
    }

    bool push(double value)
    {
        if (_depth >= MaxOperands)
            return false;
        _stack[_depth++] = value;
        return true;
    }

    // Removes k operands; false (nothing removed) when fewer are there.
    bool pop(int k)
    {
        if (_depth < k)
            return false;
        _depth -= k;
        return true;
    }

    void clear() { _depth = 0; }
    double at(int fromTop) const { return _stack[_depth - fromTop]; }

    // The k operands on top, as points; false when they are missing or lie
    // far outside any page.
    bool points(int k, QPointF* out)
    {
        if (_depth < k)
            return false;
        for (int i = 0; i < k / 2; ++i) {
            const double x = _stack[_depth - k + 2 * i];
            const double y = _stack[_depth - k + 2 * i + 1];
            if (!(std::fabs(x) <= MaxCoordinate) || !(std::fabs(y) <= MaxCoordinate))
                return false;
            out[i] = QPointF(x, y);
        }
        _depth -= k;
        return true;
    }

    bool append(const QPointF& p, int kind)
    {
        if (++_nodes > MaxNodes)
            return false;
        _path.append(vNode(p, kind));
        return true;
    }

    // Hands the path to the result when it has a piece; a new path begins.
    bool finish(bool closed)
    {
        bool ok = true;
        if (_path.size() >= 2) {
            if (_curves.size() >= MaxCurves) {
                ok = false;
            } else {
                vCurve curve(new CurveData(_path, closed && _path.size() > 2));
                if (closed && _path.size() == 2)
                    curve->setClosed(true);
                curve->doChanged_s();
                if (curve->nodesCount() >= 2)
                    _curves.append(curve);
            }
        }
        // The nodes now belong to the curve: a new buffer, not a cleared copy
        // of the shared one.
        const int size = _path.size();
        _path = QVector<vNode>();
        _path.reserve(std::max(16, size));
        return ok;
    }

    bool paint(char op)
    {
        const bool lowerCase = op == 'n' || op == 'f' || op == 's' || op == 'b';
        if (lowerCase && !_path.isEmpty() && !samePoint(current, start) && !append(start, vNode::Corner))
            return false;
        // The painting closes or opens the path it paints: its subpaths that
        // a moveto ended already and the one in hand, never paths painted
        // before.
        const bool closed = op == 'f' || op == 'F' || op == 'b' || op == 'B';
        for (int i = _unpainted; i < _curves.size();) {
            const vCurve curve(_curves[i]);
            curve->setClosed(closed);
            // A closed curve drops a last node that repeats its first: a
            // subpath of one point is no curve.
            if (curve->nodesCount() < 2)
                _curves.removeAt(i);
            else
                ++i;
        }
        const bool ok = finish(closed);
        _unpainted = _curves.size();
        return ok;
    }

    bool moveTo()
    {
        QPointF p;
        if (!points(2, &p))
            return false;
        if (_path.size() >= 2 && !finish(false))
            return false;
        // A moveto right after another one only moves: no piece joins them.
        _path.clear();
        current = p;
        start = p;
        return append(p, vNode::Corner);
    }

    bool lineTo()
    {
        QPointF p;
        if (!points(2, &p))
            return false;
        current = p;
        return append(p, vNode::Corner);
    }

    bool curveTo()
    {
        QPointF p[3];
        if (!points(6, p))
            return false;
        current = p[2];
        return append(p[0], vNode::Control) && append(p[1], vNode::Control) && append(p[2], vNode::Corner);
    }

    // v: the first control point is the current point.
    bool curveToV()
    {
        QPointF p[2];
        if (!points(4, p))
            return false;
        const QPointF from = current;
        current = p[1];
        return append(from, vNode::Control) && append(p[0], vNode::Control) && append(p[1], vNode::Corner);
    }

    // y: the second control point is the end point.
    bool curveToY()
    {
        QPointF p[2];
        if (!points(4, p))
            return false;
        current = p[1];
        return append(p[0], vNode::Control) && append(p[1], vNode::Control) && append(p[1], vNode::Corner);
    }

    void dropPath() { _path.clear(); }

    QPointF current;
    QPointF start;

private:
    QList<TGraphicsBase>& _curves;
    QVector<vNode> _path;
    // The first curve of the path not painted yet.
    int _unpainted;
    double _stack[MaxOperands];
    int _depth = 0;
    int _nodes = 0;
};

enum class Step { Go, Stop, Error };

Step operate(PathBuilder& b, const std::string& name)
{
    const std::size_t n = name.size();
    char op = n == 1 ? name[0] : 0;
    if (n == 2) {
        if (name == "cv")
            op = 'c';
        else if (name == "mo")
            op = 'm';
        else if (name == "li")
            op = 'l';
        else if (name == "ef")
            op = 'f';
    }
    const auto ok = [](bool done) { return done ? Step::Go : Step::Error; };
    switch (op) {
    case 'n': case 'N': case 's': case 'S': case 'f': case 'F': case 'b': case 'B':
        return ok(b.paint(op));
    case 'm':
        return ok(b.moveTo());
    case 'l': case 'L':
        return ok(b.lineTo());
    case 'c': case 'C':
        return ok(b.curveTo());
    case 'v': case 'V':
        return ok(b.curveToV());
    case 'y': case 'Y':
        return ok(b.curveToY());
    case '*':
        b.dropPath();
        return Step::Go;
    case 'g': case 'G':
    case 'w':
        return ok(b.pop(1));
    case 'k': case 'K':
        return ok(b.pop(4));
    default:
        break;
    }
    if (name == "clp") {
        b.dropPath();
        return Step::Go;
    }
    if (name == "Xa" || name == "XA")
        return ok(b.pop(3));
    if (name == "scale" || name == "translate")
        return ok(b.pop(2));
    b.clear();
    return Step::Go;
}

bool readNumber(ipsstream& in, double& value)
{
    const int kind = in.next();
    if (kind != ipsstream::Integer && kind != ipsstream::Real)
        return false;
    value = in.number();
    return std::fabs(value) <= MaxCoordinate;
}

} // namespace

bool read_eps(std::istream* stream, QList<TGraphicsBase>& curves, QRectF& rect)
{
    if (!stream || stream->fail() || !stream->rdbuf())
        return false;
    ipsstream in(stream->rdbuf());
    if (!in.findText("%!PS", 64))
        return false;
    if (in.next() != ipsstream::Comment || !iequals(in.text().c_str(), "!PS-Adobe-", 10)
        || in.text().size() < 10)
        return false;
    if (!in.findComment("BoundingBox:"))
        return false;
    double box[4];
    for (double& v : box) {
        if (!readNumber(in, v))
            return false;
    }
    rect = QRectF(box[0], box[1], box[2] - box[0], box[3] - box[1]);
    if (!in.findComment("EndProlog"))
        return false;

    // Large enough to live on the heap.
    auto builder = std::make_unique<PathBuilder>(curves);
    PathBuilder& b = *builder;
    Step step = Step::Go;
    while (step == Step::Go) {
        const int kind = in.next();
        switch (kind) {
        case ipsstream::End:
            step = in.malformed() ? Step::Error : Step::Stop;
            break;
        case ipsstream::Integer:
        case ipsstream::Real:
            if (!b.push(in.number()))
                step = Step::Error;
            break;
        case ipsstream::StructuringComment:
            if (iequals(in.text(), std::string("BeginSetup"))) {
                if (!in.findComment("EndSetup"))
                    step = Step::Error;
            } else if (iequals(in.text(), std::string("Trailer"))) {
                step = Step::Stop;
            } else {
                in.skipLine();
            }
            break;
        case ipsstream::Name:
        case ipsstream::LiteralName:
            step = operate(b, in.text());
            break;
        default:
            break;
        }
    }
    if (step == Step::Error)
        return false;
    rect = rect.normalized();
    return true;
}
