/*
 * Turns the text of an SVG drawing into coloured vCurve objects. parseFile loads the bytes;
 * parseData refuses input that is too large or too deeply nested, parses the XML and lets the
 * library walk the elements. Each walked element gets a Context that starts from its parent's
 * transform, style and viewport, gathers geometry as cubic pieces and adds its curves to one
 * shared Output when the element ends. Problems inside the walk travel as exceptions, which
 * parseData turns into an error code and text, and the result list grows only after the whole walk
 * has succeeded.
 */
#include "project/vSVGParser.h"

#include "geometry/vCurve.h"
#include "model/DebugLog.h"

#include <QByteArray>
#include <QColor>
#include <QDebug>
#include <QElapsedTimer>
#include <QFile>
#include <QPointF>
#include <QTransform>
#include <QVector>

#include <algorithm>
#include <cstring>
#include <exception>
#include <memory>
#include <vector>

// All of the SVG reading library is confined to this file.
#include <rapidxml_ns/rapidxml_ns.hpp>
#include <svgpp/policy/xml/rapidxml_ns.hpp>
#include <svgpp/svgpp.hpp>

#include <boost/mpl/fold.hpp>
#include <boost/mpl/insert.hpp>
#include <boost/mpl/set.hpp>

namespace {

namespace tag = svgpp::tag;

// Thrown inside the traversal when a bound is passed; caught in parseData.
struct LimitExceeded
{
    // One of vSVGParser's error codes; parseData hands it to fail() together with the text.
    int code;
    QString text;
};

// The deepest element nesting of the text, or -1 when it passes `limit`.
// The XML reader and the traversal both recurse once per level, so a
// hostile file must be stopped before either runs. Comments, CDATA,
// processing instructions, declarations and quoted attribute values are
// stepped over so that their contents do not count.
int nestingDepth(const char* text, int size, int limit)
{
    // Counts the elements open at this point. Self-closing ones never raise it, so
    // "<svg><g><path/></g></svg>" has a depth of 2.
    int depth = 0;
    int deepest = 0;
    int i = 0;
    auto startsWith = [&](int at, const char* word) {
        // The bound is tested before each character, so a word cut off by the end of the text is
        // no match and nothing past it is read.
        for (int k = 0; word[k]; ++k)
            if (at + k >= size || text[at + k] != word[k])
                return false;
        return true;
    };
    auto skipPast = [&](int at, const char* word) {
        for (; at < size; ++at)
            if (startsWith(at, word))
                return at + int(strlen(word));
        // A missing terminator ends the scan, since the main loop stops at size.
        return size;
    };
    while (i < size) {
        if (text[i] != '<') {
            ++i;
            continue;
        }
        // The order of these tests matters: comments and CDATA also begin with "<!" and would
        // otherwise be taken for declarations.
        if (startsWith(i, "<!--")) {
            // The search starts behind the opener so that its own dashes cannot close it: "<!-->"
            // is still an open comment.
            i = skipPast(i + 4, "-->");
        } else if (startsWith(i, "<![CDATA[")) {
            i = skipPast(i + 9, "]]>");
        } else if (startsWith(i, "<?")) {
            i = skipPast(i + 2, "?>");
        } else if (startsWith(i, "<!")) {
            // A declaration, possibly with a bracketed internal subset.
            int brackets = 0;
            // A '>' inside the brackets belongs to an inner declaration: "<!DOCTYPE svg [<!ENTITY
            // a 'b'>]>" ends only at the last character.
            for (++i; i < size; ++i) {
                if (text[i] == '[')
                    ++brackets;
                else if (text[i] == ']')
                    --brackets;
                else if (text[i] == '>' && brackets <= 0)
                    break;
            }
            ++i;
        } else if (startsWith(i, "</")) {
            --depth;
            i = skipPast(i + 2, ">");
        } else {
            char quote = 0;
            bool selfClosing = false;
            for (++i; i < size; ++i) {
                char c = text[i];
                // Inside quotes only the same quote character ends the value, so a '>' or the
                // other kind of quote there does not end the tag.
                if (quote) {
                    if (c == quote)
                        quote = 0;
                } else if (c == '"' || c == '\'') {
                    quote = c;
                } else if (c == '>') {
                    // Here i is at least one past the '<', so looking one character back stays
                    // inside the text.
                    selfClosing = text[i - 1] == '/';
                    break;
                }
            }
            ++i;
            if (!selfClosing) {
                ++depth;
                if (depth > deepest) {
                    deepest = depth;
                    // Scanning stops at the first level too many; a depth equal to the limit still
                    // passes.
                    if (deepest > limit)
                        return -1;
                }
            }
        }
    }
    return deepest;
}

// What one element paints with, inherited by its children.
struct Paint
{
    // Plain is the only kind that uses rgb. Current takes the element's color value when the
    // curves are made, and Other stands for a reference to a paint that is not reproduced.
    enum Kind { None, Plain, Current, Other };
    Kind kind = None;
    QRgb rgb = 0;
};

// The initial values paint a black fill and no stroke. A child starts with a copy, so what it
// changes never reaches its parent or siblings.
struct Style
{
    Paint fill{Paint::Plain, 0};
    Paint stroke;
    QRgb color = 0;
    double fillOpacity = 1.0;
    double strokeOpacity = 1.0;
    // Unlike the two opacities above, which a child replaces, this one multiplies down the tree:
    // 0.5 on a group and 0.5 on its child give 0.25.
    double opacity = 1.0;
    // Never reset once set, so everything below a hidden element is hidden too.
    bool hidden = false;
};

// What the whole traversal collects.
struct Output
{
    QList<TGraphicsBase> curves;
    // Points of all finished subpaths so far, checked against MaxNodes; hidden elements count as
    // well.
    int nodes = 0;
};

QColor paintColor(const Paint& paint, QRgb currentColor, double alpha)
{
    QRgb rgb;
    switch (paint.kind) {
    case Paint::Plain:
        rgb = paint.rgb;
        break;
    case Paint::Current:
        rgb = currentColor;
        break;
    default:
        // None, or a gradient or pattern that one colour cannot stand for.
        return GraphFuncData::transparentColor();
    }
    // Opacity is rounded to the nearest of 256 steps, so 0.5 gives 127.5 and then 128. The alpha
    // comes from here alone; that of the stored rgb is ignored.
    int a = qBound(0, int(std::lround(qBound(0.0, alpha, 1.0) * 255.0)), 255);
    return QColor(qRed(rgb), qGreen(rgb), qBlue(rgb), a);
}

QRgb fromSvgColor(int value)
{
    // The library packs a colour as 0xRRGGBB.
    return qRgb((value >> 16) & 0xff, (value >> 8) & 0xff, value & 0xff);
}

// One SVG element being traversed: a container (svg, g) or a shape.
class Context
{
public:
    explicit Context(Output& output) : _output(output) {}
    // Geometry is deliberately left out: a child starts with no points. As this is also the
    // class's copy constructor, copying a Context always makes such a child.
    Context(Context& parent)
        : _output(parent._output),
          _transform(parent._transform),
          _style(parent._style),
          _viewportWidth(parent._viewportWidth),
          _viewportHeight(parent._viewportHeight)
    {
    }

    // The element's geometry arrives before or after its transform and
    // paint, in whatever order the attributes are read: it is mapped and
    // coloured once the element is complete.
    void on_exit_element()
    {
        // Picks up a subpath that is still open; if path_exit has already stored it, the point
        // list is empty and this does nothing.
        finishSubpath();
        if (!_style.hidden)
            emitSubpaths();
        _subpaths.clear();
    }

    // Transforms: every matrix given for this element is applied inside the
    // ones given before it.
    void transform_matrix(const boost::array<double, 6>& m)
    {
        // Qt applies the left factor of a product first, so the new matrix must stand on the left.
        // With translate(10,0) from the parent and scale(2) here, the point (1,0) goes to (2,0)
        // and then to (12,0).
        _transform = QTransform(m[0], m[1], m[2], m[3], m[4], m[5]) * _transform;
    }

    // Viewports (the svg elements); their placement arrives as transforms.
    void set_viewport(double, double, double width, double height)
    {
        _viewportWidth = width;
        _viewportHeight = height;
    }
    void set_viewbox_size(double, double) {}
    void get_reference_viewport_size(double& width, double& height)
    {
        // This is the size from set_viewport, or the one copied from the parent, and zero while
        // neither has been set.
        width = _viewportWidth;
        height = _viewportHeight;
    }
    // Has the same effect as display none, and the children copy the flag.
    void disable_rendering() { _style.hidden = true; }

    // Paint.
    void set(tag::attribute::fill, tag::value::none) { _style.fill.kind = Paint::None; }
    // The color is not looked up yet, because its attribute may be read later or be set only on a
    // child: a group filled with currentColor paints a child with color red in red.
    void set(tag::attribute::fill, tag::value::currentColor) { _style.fill.kind = Paint::Current; }
    void set(tag::attribute::fill, int color) { _style.fill = Paint{Paint::Plain, fromSvgColor(color)}; }
    // The ICC profile colour is dropped and the plain RGB value given with it is used.
    template <class Icc>
    void set(tag::attribute::fill, int color, const Icc&)
    {
        set(tag::attribute::fill(), color);
    }
    // This and the following overloads cover the forms in which the library reports a paint
    // reference, with or without a fragment, a fallback and an ICC colour. They all end as Other,
    // which paintColor makes transparent; the fallback colour is not used.
    template <class Iri>
    void set(tag::attribute::fill, const Iri&)
    {
        _style.fill.kind = Paint::Other;
    }
    template <class Iri>
    void set(tag::attribute::fill, tag::iri_fragment, const Iri&)
    {
        _style.fill.kind = Paint::Other;
    }
    template <class Iri, class Fallback>
    void set(tag::attribute::fill, const Iri&, const Fallback&)
    {
        _style.fill.kind = Paint::Other;
    }
    template <class Iri, class Fallback>
    void set(tag::attribute::fill, tag::iri_fragment, const Iri&, const Fallback&)
    {
        _style.fill.kind = Paint::Other;
    }
    template <class Iri, class Fallback, class Icc>
    void set(tag::attribute::fill, const Iri&, const Fallback&, const Icc&)
    {
        _style.fill.kind = Paint::Other;
    }
    template <class Iri, class Fallback, class Icc>
    void set(tag::attribute::fill, tag::iri_fragment, const Iri&, const Fallback&, const Icc&)
    {
        _style.fill.kind = Paint::Other;
    }

    // The stroke overloads mirror those for fill one by one; a change to one set usually needs the
    // same change in the other.
    void set(tag::attribute::stroke, tag::value::none) { _style.stroke.kind = Paint::None; }
    void set(tag::attribute::stroke, tag::value::currentColor) { _style.stroke.kind = Paint::Current; }
    void set(tag::attribute::stroke, int color) { _style.stroke = Paint{Paint::Plain, fromSvgColor(color)}; }
    template <class Icc>
    void set(tag::attribute::stroke, int color, const Icc&)
    {
        set(tag::attribute::stroke(), color);
    }
    template <class Iri>
    void set(tag::attribute::stroke, const Iri&)
    {
        _style.stroke.kind = Paint::Other;
    }
    template <class Iri>
    void set(tag::attribute::stroke, tag::iri_fragment, const Iri&)
    {
        _style.stroke.kind = Paint::Other;
    }
    template <class Iri, class Fallback>
    void set(tag::attribute::stroke, const Iri&, const Fallback&)
    {
        _style.stroke.kind = Paint::Other;
    }
    template <class Iri, class Fallback>
    void set(tag::attribute::stroke, tag::iri_fragment, const Iri&, const Fallback&)
    {
        _style.stroke.kind = Paint::Other;
    }
    template <class Iri, class Fallback, class Icc>
    void set(tag::attribute::stroke, const Iri&, const Fallback&, const Icc&)
    {
        _style.stroke.kind = Paint::Other;
    }
    template <class Iri, class Fallback, class Icc>
    void set(tag::attribute::stroke, tag::iri_fragment, const Iri&, const Fallback&, const Icc&)
    {
        _style.stroke.kind = Paint::Other;
    }

    // Shows only through paints of kind Current, in this element or in children that inherit it.
    void set(tag::attribute::color, int color) { _style.color = fromSvgColor(color); }
    template <class Icc>
    void set(tag::attribute::color, int color, const Icc&)
    {
        _style.color = fromSvgColor(color);
    }
    void set(tag::attribute::fill_opacity, double value) { _style.fillOpacity = qBound(0.0, value, 1.0); }
    void set(tag::attribute::stroke_opacity, double value) { _style.strokeOpacity = qBound(0.0, value, 1.0); }
    // The value starts as the parent's, so multiplying combines the two, where assigning would
    // lose the group's opacity.
    void set(tag::attribute::opacity, double value) { _style.opacity *= qBound(0.0, value, 1.0); }
    void set(tag::attribute::display, tag::value::none) { _style.hidden = true; }
    // Other display values change nothing, so a child cannot show itself again inside a hidden
    // parent.
    template <class Value>
    void set(tag::attribute::display, Value)
    {
    }
    // An inherited value is what the element already carries from its parent.
    void set(tag::attribute::fill, tag::value::inherit) {}
    void set(tag::attribute::stroke, tag::value::inherit) {}
    void set(tag::attribute::color, tag::value::inherit) {}
    void set(tag::attribute::fill_opacity, tag::value::inherit) {}
    void set(tag::attribute::stroke_opacity, tag::value::inherit) {}
    void set(tag::attribute::opacity, tag::value::inherit) {}

    // Path geometry, absolute and reduced to lines and cubics by the library.
    void path_move_to(double x, double y, tag::coordinate::absolute)
    {
        // A move ends the previous subpath without closing it. The new start is only remembered;
        // cubicTo adds it with the first piece, so a move with no drawing after it leaves no
        // points.
        finishSubpath();
        _start = QPointF(x, y);
        _current = _start;
    }
    void path_line_to(double x, double y, tag::coordinate::absolute)
    {
        // A straight piece is a cubic with its controls at the thirds.
        QPointF end(x, y);
        // A line from 0 to 3 gets its controls at 1 and 2, which keeps the motion along it even.
        cubicTo(_current + (end - _current) / 3.0, _current + (end - _current) * (2.0 / 3.0), end);
    }
    void path_cubic_bezier_to(double x1, double y1, double x2, double y2, double x, double y,
                              tag::coordinate::absolute)
    {
        cubicTo(QPointF(x1, y1), QPointF(x2, y2), QPointF(x, y));
    }
    void path_quadratic_bezier_to(double x1, double y1, double x, double y, tag::coordinate::absolute)
    {
        QPointF control(x1, y1);
        QPointF end(x, y);
        // Raising the degree puts each cubic control two thirds of the way from an end to the
        // quadratic's control: 0, 3, 6 becomes 0, 2, 4, 6. The shape stays exactly the same.
        cubicTo(_current + (control - _current) * (2.0 / 3.0), end + (control - end) * (2.0 / 3.0), end);
    }
    // Arcs are turned into cubics here rather than by the library, which
    // computes with undefined values for degenerate radii. A zero or
    // unusable radius makes the arc a straight line, as SVG says.
    void path_elliptical_arc_to(double rx, double ry, double rotation, bool largeArc, bool sweep, double x, double y,
                                tag::coordinate::absolute)
    {
        const QPointF p0 = _current, p1(x, y);
        // An arc between equal points draws nothing; its centre could not be determined either.
        if (p0 == p1)
            return;
        rx = std::abs(rx);
        ry = std::abs(ry);
        if (!(std::isfinite(rx) && std::isfinite(ry) && std::isfinite(rotation)) || rx == 0 || ry == 0) {
            path_line_to(x, y, tag::coordinate::absolute());
            return;
        }
        const double phi = rotation * M_PI / 180.0;
        const double c = std::cos(phi), s = std::sin(phi);
        const double dx2 = (p0.x() - p1.x()) / 2, dy2 = (p0.y() - p1.y()) / 2;
        // Half the chord, turned into the ellipse's own axes with the chord's midpoint as origin.
        // The start is at (x1, y1) and the end at its mirror image (-x1, -y1).
        const double x1 = c * dx2 + s * dy2, y1 = -s * dx2 + c * dy2;
        const double lambda = (x1 * x1) / (rx * rx) + (y1 * y1) / (ry * ry);
        // Above 1 the ellipse is too small to reach both ends, so both radii grow until the chord
        // is a diameter. From (0,0) to (4,0) with radius 1, lambda is 4 and the radii become 2.
        if (lambda > 1) {
            rx *= std::sqrt(lambda);
            ry *= std::sqrt(lambda);
        }
        const double num = rx * rx * ry * ry - rx * rx * y1 * y1 - ry * ry * x1 * x1;
        const double den = rx * rx * y1 * y1 + ry * ry * x1 * x1;
        // After such growth num should be zero, but rounding can leave it slightly negative; the
        // max keeps the root from giving a NaN.
        double coef = den > 0 ? std::sqrt(std::max(0.0, num / den)) : 0.0;
        // Two centres fit, and the flags pick one. From (0,0) to (8,0) with radius 5, coef is
        // 0.75: the centre is (4,3) when the flags differ and (4,-3) when they agree.
        if (largeArc == sweep)
            coef = -coef;
        const double cxp = coef * rx * y1 / ry, cyp = -coef * ry * x1 / rx;
        const double cx = c * cxp - s * cyp + (p0.x() + p1.x()) / 2;
        const double cy = s * cxp + c * cyp + (p0.y() + p1.y()) / 2;
        const double theta1 = std::atan2((y1 - cyp) / ry, (x1 - cxp) / rx);
        // The difference of two atan2 results may run the wrong way round. A full turn is added or
        // taken off until its sign fits the sweep flag, so 270 degrees without sweep becomes -90.
        double sweepAngle = std::atan2((-y1 - cyp) / ry, (-x1 - cxp) / rx) - theta1;
        if (!sweep && sweepAngle > 0)
            sweepAngle -= 2 * M_PI;
        else if (sweep && sweepAngle < 0)
            sweepAngle += 2 * M_PI;
        // Very large or tiny values can overflow above even though the input was finite; a line
        // still reaches the end point.
        if (!(std::isfinite(cx) && std::isfinite(cy) && std::isfinite(theta1) && std::isfinite(sweepAngle))) {
            path_line_to(x, y, tag::coordinate::absolute());
            return;
        }
        // One cubic covers at most a quarter turn, where its error is small. The tiny deduction
        // keeps a half turn with rounding noise at two pieces instead of three.
        const int pieces = qBound(1, int(std::ceil(std::abs(sweepAngle) / (M_PI / 2) - 1e-9)), 4);
        const double delta = sweepAngle / pieces;
        // Length of the control handles relative to the tangent, about 0.5523 for a quarter turn.
        // For a negative sweep it is negative too, which points the handles along the drawing
        // direction.
        const double t = 4.0 / 3.0 * std::tan(delta / 4);
        auto point = [&](double a) {
            return QPointF(cx + c * rx * std::cos(a) - s * ry * std::sin(a),
                           cy + s * rx * std::cos(a) + c * ry * std::sin(a));
        };
        // The derivative of point() by the angle, so both must be changed together.
        auto tangent = [&](double a) {
            return QPointF(-c * rx * std::sin(a) - s * ry * std::cos(a), -s * rx * std::sin(a) + c * ry * std::cos(a));
        };
        for (int i = 0; i < pieces; ++i) {
            const double a1 = theta1 + i * delta, a2 = a1 + delta;
            // The last piece takes the given end itself, so that rounding leaves no gap to the
            // next piece.
            const QPointF end = i + 1 == pieces ? p1 : point(a2);
            cubicTo(point(a1) + t * tangent(a1), end - t * tangent(a2), end);
        }
    }
    void path_close_subpath()
    {
        if (_points.size() > 1) {
            // Arcs that end where they began come back with rounding noise:
            // that is the start itself, not a closing piece of no length.
            const QPointF gap = _points.last() - _points.first();
            // The tolerance grows with the coordinates, as rounding noise does: 1e-9 near the
            // origin, 1e-6 for a start at x = 1000.
            const double scale = std::max({1.0, std::abs(_start.x()), std::abs(_start.y())});
            if (std::abs(gap.x()) <= 1e-9 * scale && std::abs(gap.y()) <= 1e-9 * scale)
                _points.last() = _points.first();
            else
                path_line_to(_start.x(), _start.y(), tag::coordinate::absolute());
        }
        // Must be set before finishSubpath, which stores the flag with the points and then resets
        // it.
        _closed = true;
        finishSubpath();
        // Drawing may go on after a close without a new move, and then starts from here.
        _current = _start;
    }
    void path_exit() { finishSubpath(); }

private:
    void cubicTo(const QPointF& c1, const QPointF& c2, const QPointF& end)
    {
        if (_points.isEmpty()) {
            // Drawing goes on after a close from where the subpath began.
            _points.append(_start);
        }
        // The points keep the layout start, then control, control, end for each piece, so n pieces
        // take 3n + 1 points. emitSubpaths relies on this to tell corners from controls.
        _points.append(c1);
        _points.append(c2);
        _points.append(end);
        _current = end;
        // Checked after every piece, with the points in progress added to the finished ones, so
        // that one endless path is stopped as early as many short ones. Exactly MaxNodes is still
        // allowed.
        if (_output.nodes + _points.size() > vSVGParser::MaxNodes)
            throw LimitExceeded{vSVGParser::TooManyNodes,
                                QStringLiteral("The drawing has more than %1 nodes.").arg(vSVGParser::MaxNodes)};
    }

    void finishSubpath()
    {
        // Four points are a start and one piece, the least that cubicTo leaves behind; an empty
        // list is skipped, which makes repeated calls harmless.
        if (_points.size() >= 4) {
            _output.nodes += _points.size();
            _subpaths.append(Subpath{_points, _closed});
        }
        _points.clear();
        _closed = false;
    }

    void emitSubpaths()
    {
        // Only now are all attributes known. Half fill-opacity in a half-opaque group gives an
        // alpha of 0.25.
        const QColor pen = paintColor(_style.stroke, _style.color, _style.strokeOpacity * _style.opacity);
        const QColor brush = paintColor(_style.fill, _style.color, _style.fillOpacity * _style.opacity);
        // Each subpath becomes a curve of its own with the same colours, so an outline and its
        // hole end up as two curves.
        for (const Subpath& subpath : qAsConst(_subpaths)) {
            QVector<vNode> nodes;
            nodes.reserve(subpath.points.size());
            for (int i = 0; i < subpath.points.size(); ++i) {
                // Mapping the controls like the corners is enough, because an affine map of a
                // cubic's four points gives the mapped cubic. The finite test comes after it,
                // since the transform itself may overflow.
                const QPointF p = _transform.map(subpath.points[i]);
                if (!std::isfinite(p.x()) || !std::isfinite(p.y()))
                    throw LimitExceeded{vSVGParser::Malformed, QStringLiteral("A coordinate is not a finite number.")};
                nodes.append(vNode(p, i % 3 == 0 ? vNode::Corner : vNode::Control));
            }
            _output.curves.append(vCurve(nodes, subpath.closed, pen, brush));
        }
    }

    struct Subpath
    {
        // In the element's own coordinates, before _transform.
        QVector<QPointF> points;
        bool closed;
    };

    Output& _output;
    // Maps this element's coordinates to those of the whole drawing, with all ancestors'
    // transforms included.
    QTransform _transform;
    Style _style;
    double _viewportWidth = 0;
    double _viewportHeight = 0;

    // Finished subpaths of this element, and the one being drawn.
    QVector<Subpath> _subpaths;
    QVector<QPointF> _points;
    // Kept when a subpath is finished, because closing and drawing on after a close both need it.
    QPointF _start;
    QPointF _current;
    bool _closed = false;
};

struct ChildContextFactories
{
    template <class ParentContext, class ElementTag, class Enable = void>
    struct apply
    {
        // A child's Context lives only while its element is traversed, so results have to reach
        // the shared Output before it is gone.
        typedef svgpp::factory::context::on_stack<Context> type;
    };
};

// Elements outside this set are skipped with their contents: text and images give no curves, nor
// do shapes inside a defs.
typedef boost::mpl::set<tag::element::svg, tag::element::g, tag::element::path, tag::element::rect,
                        tag::element::circle, tag::element::ellipse, tag::element::line, tag::element::polyline,
                        tag::element::polygon>::type ProcessedElements;

// Folds the library's geometry and viewport attributes into the set of paint attributes. Whatever
// is missing here, such as stroke-width, never reaches Context, and a new entry needs matching
// set() overloads there.
typedef boost::mpl::fold<
    boost::mpl::protect<boost::mpl::joint_view<svgpp::traits::shapes_attributes_by_element,
                                               svgpp::traits::viewport_attributes>>,
    boost::mpl::set<tag::attribute::transform, tag::attribute::fill, tag::attribute::stroke, tag::attribute::color,
                    tag::attribute::fill_opacity, tag::attribute::stroke_opacity, tag::attribute::opacity,
                    tag::attribute::display>::type,
    boost::mpl::insert<boost::mpl::_1, boost::mpl::_2>>::type ProcessedAttributes;

// Absolute lines and cubics, as the library's minimal form, but with the
// arcs handed over as they are (see path_elliptical_arc_to).
struct PathPolicy
{
    // Context accepts absolute coordinates only, so relative commands must be resolved beforehand.
    // The next flags likewise write out horizontal, vertical and shorthand commands, which spares
    // Context from remembering the last control point.
    static const bool absolute_coordinates_only = true;
    static const bool no_ortho_line_to = true;
    static const bool no_quadratic_bezier_shorthand = true;
    static const bool no_cubic_bezier_shorthand = true;
    static const bool quadratic_bezier_as_cubic = true;
    static const bool arc_as_cubic_bezier = false;
};

typedef svgpp::document_traversal<svgpp::processed_elements<ProcessedElements>,
                                  svgpp::processed_attributes<ProcessedAttributes>,
                                  svgpp::viewport_policy<svgpp::policy::viewport::as_transform>,
                                  svgpp::context_factories<ChildContextFactories>,
                                  svgpp::path_policy<PathPolicy>>
    DocumentTraversal;

} // namespace

vSVGParser::vSVGParser() = default;

bool vSVGParser::fail(int code, const QString& text)
{
    // Returns false so that a caller can record the error and leave in one statement.
    errorCode = code;
    errorText = text;
    return false;
}

bool vSVGParser::parseFile(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return fail(CannotOpen, QStringLiteral("The file cannot be opened: %1").arg(file.errorString()));
    if (file.size() > MaxFileBytes)
        return fail(TooLarge, QStringLiteral("The file is larger than %1 MB.").arg(MaxFileBytes / (1024 * 1024)));
    // The extra byte reveals a file that grew after the size check or reported no true size:
    // parseData then refuses it instead of parsing a cut-off drawing.
    QByteArray bytes = file.read(MaxFileBytes + 1);
    if (file.error() != QFileDevice::NoError)
        return fail(CannotOpen, QStringLiteral("The file cannot be read: %1").arg(file.errorString()));
    return parseData(bytes);
}

bool vSVGParser::parseData(const QByteArray& bytes)
{
    // Only the error state is reset. Curves from earlier calls stay, and new ones are added behind
    // them.
    errorCode = NoError;
    errorText.clear();
    // Repeated here because callers may pass bytes that did not come through parseFile.
    if (bytes.size() > MaxFileBytes)
        return fail(TooLarge, QStringLiteral("The file is larger than %1 MB.").arg(MaxFileBytes / (1024 * 1024)));
    if (nestingDepth(bytes.constData(), bytes.size(), MaxDepth) < 0)
        return fail(TooDeep, QStringLiteral("The elements are nested deeper than %1 levels.").arg(MaxDepth));

    QElapsedTimer elapsed;
    elapsed.start();
    // The XML reader works in place on a terminated copy. It expands only
    // the five predefined entities and character references, skips a
    // document type declaration whole and never opens anything: the
    // drawing is read from these bytes alone.
    std::vector<char> text(bytes.constData(), bytes.constData() + bytes.size());
    text.push_back('\0');
    // Collects apart from the member list, so a failure halfway leaves no partial drawing in
    // curves.
    Output output;
    try {
        // Its nodes point into text, which therefore has to outlive it and stay unchanged.
        rapidxml_ns::xml_document<char> document;
        document.parse<0>(text.data());
        rapidxml_ns::xml_node<char>* root = document.first_node();
        while (root && root->type() != rapidxml_ns::node_element)
            root = root->next_sibling();
        if (!root)
            return fail(Malformed, QStringLiteral("The file holds no XML element."));
        // Comparing the local name lets a prefixed root such as "svg:svg" pass. The length is
        // tested first so that the comparison stays within the name.
        if (!(root->local_name_size() == 3 && std::equal(root->local_name(), root->local_name() + 3, "svg")))
            return fail(Malformed, QStringLiteral("The file is not an SVG drawing."));
        Context context(output);
        DocumentTraversal::load_document(static_cast<const rapidxml_ns::xml_node<char>*>(root), context);
    } catch (const LimitExceeded& limit) {
        return fail(limit.code, limit.text);
    } catch (const rapidxml_ns::parse_error& error) {
        // Must stand before the handler for std::exception, its base class, which would otherwise
        // catch it and give the less exact message.
        return fail(Malformed, QStringLiteral("The file is not well-formed XML: %1.").arg(QString::fromUtf8(error.what())));
    } catch (const std::exception& error) {
        return fail(Malformed, QStringLiteral("The drawing cannot be read: %1").arg(QString::fromUtf8(error.what())));
    }

    qCDebug(debugLog) << "SVG Imported: " << output.curves.size() << "elapsed: " << elapsed.elapsed();
    // A valid drawing can still end here, for example when all its shapes are hidden or it holds
    // only text.
    if (output.curves.isEmpty())
        return fail(NoPaths, QStringLiteral("The drawing holds no paths."));
    curves.append(output.curves);
    return !curves.isEmpty();
}
