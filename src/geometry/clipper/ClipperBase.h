#pragma once

#include "geometry/clipper/ClipperRecords.h"

#include <memory>
#include <string>

namespace ClipperLib {

// Holds the added paths as edges grouped into bounds rising from local
// minima; the sweep of `Clipper` consumes them and may run many times.
class ClipperBase {
public:
    ClipperBase();
    virtual ~ClipperBase();
    ClipperBase(const ClipperBase&) = delete;
    ClipperBase& operator=(const ClipperBase&) = delete;

    // False when the path has too few distinct vertices, and on an error
    // (coordinate out of range, open clip path), whose text LastError gives.
    bool AddPath(const Path& pg, PolyType polyType, bool closed);
    // True when at least one path was kept; stops at the first error.
    bool AddPaths(const Paths& ppg, PolyType polyType, bool closed);
    virtual void Clear();
    IntRect GetBounds();

    bool PreserveCollinear() const { return m_PreserveCollinear; }
    void PreserveCollinear(bool value) { m_PreserveCollinear = value; }

    // Text of the last failure of AddPath, AddPaths or Execute; empty when
    // the last of those calls succeeded.
    const std::string& LastError() const { return m_LastError; }

    // Whether a vertex beyond the low range switched the slope tests to
    // exact 128-bit products.
    bool UsesFullRange() const { return m_UseFullRange; }

protected:
    void DisposeLocalMinimaList();
    virtual void Reset();
    TEdge* ProcessBound(TEdge* e, bool isClockwise);
    void InsertLocalMinima(const LocalMinimum& lm) { m_MinimaList.push_back(lm); }
    bool PopLocalMinima(cInt y, const LocalMinimum*& locMin);
    bool LocalMinimaPending() const { return m_CurrentLM < m_MinimaList.size(); }

    std::vector<LocalMinimum> m_MinimaList;
    size_t m_CurrentLM;
    std::vector<std::unique_ptr<TEdge[]>> m_edges;
    bool m_UseFullRange;
    bool m_HasOpenPaths;
    bool m_PreserveCollinear;
    std::string m_LastError;

private:
    bool AddPathInternal(const Path& pg, PolyType polyType, bool closed);

    bool m_HasBounds;
    IntRect m_Bounds;
};

} // namespace ClipperLib
