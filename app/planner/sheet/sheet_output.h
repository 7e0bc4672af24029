// SPDX-License-Identifier: GPL-3.0-or-later
//
// A Cairo PDF or SVG surface whose bytes go to a file that is replaced only once the document
// is complete (korvana::ReplacingFile): until commit() the file at the path is as it was, and a
// failure, a stop or a killed process leaves it so.
//
//   SurfaceFile out(path, SurfaceFile::Kind::Pdf, 595.28, 841.89);
//   if (!out.context()) return out.error();
//   ... draw with out.context() ...
//   return out.commit();
#pragma once

#include "core/replacing_file.h"

#include <cairo.h>

#include <optional>
#include <string>

namespace cinequill::planner::sheet {

class SurfaceFile {
public:
    enum class Kind { Pdf, Svg };
    // A PDF page size in points; an SVG's size in millimetres (its user unit is then the
    // millimetre too).
    SurfaceFile(const std::string& path, Kind kind, double width, double height);
    ~SurfaceFile();
    SurfaceFile(const SurfaceFile&) = delete;
    SurfaceFile& operator=(const SurfaceFile&) = delete;

    // What to draw with; nothing when the file could not be opened (error() says why).
    cairo_t* context() const { return m_context; }
    std::string error() const;

    // Finishes the document and puts the file in place; nothing on success, otherwise why
    // not, naming the path.
    std::optional<std::string> commit();

private:
    std::string m_path;
    korvana::ReplacingFile m_file;
    cairo_surface_t* m_surface = nullptr;
    cairo_t* m_context = nullptr;
};

}  // namespace cinequill::planner::sheet
