// SPDX-License-Identifier: GPL-3.0-or-later
#include "planner/sheet/sheet_output.h"

#include <cairo-pdf.h>
#include <cairo-svg.h>

#include <string_view>

namespace cinequill::planner::sheet {

namespace {

// Cairo's write callback: the closure is the ReplacingFile given in the constructor, and a failed
// write becomes CAIRO_STATUS_WRITE_ERROR, which Cairo keeps in the surface's status.
cairo_status_t writeBytes(void* closure, const unsigned char* data, unsigned int length)
{
    auto* file = static_cast<korvana::ReplacingFile*>(closure);
    return file->write(std::string_view(reinterpret_cast<const char*>(data), length)) ? CAIRO_STATUS_SUCCESS
                                                                                      : CAIRO_STATUS_WRITE_ERROR;
}

}  // namespace

SurfaceFile::SurfaceFile(const std::string& path, Kind kind, double width, double height)
    : m_path(path)
    , m_file(path)
{
    // With the file not open no surface is made, so m_context stays null, which is how callers see
    // the failure.
    if (!m_file.isOpen())
        return;
    // The surface keeps &m_file as its closure, so m_file must outlive it; both the destructor
    // body and commit destroy the surface before members go.
    cairo_surface_t* surface = kind == Kind::Pdf ? cairo_pdf_surface_create_for_stream(writeBytes, &m_file, width, height)
                                                 : cairo_svg_surface_create_for_stream(writeBytes, &m_file, width, height);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        // The creation error becomes the file's error; m_surface and m_context stay null.
        m_file.fail(cairo_status_to_string(cairo_surface_status(surface)));
        cairo_surface_destroy(surface);
        return;
    }
    if (kind == Kind::Svg)
        cairo_svg_surface_set_document_unit(surface, CAIRO_SVG_UNIT_MM);
    m_surface = surface;
    m_context = cairo_create(surface);
}

SurfaceFile::~SurfaceFile()
{
    // Destroying an unfinished surface still writes its tail, into the hidden file that the
    // ReplacingFile then removes.
    if (m_context)
        cairo_destroy(m_context);
    if (m_surface)
        cairo_surface_destroy(m_surface);
}

std::string SurfaceFile::error() const
{
    return m_file.error();
}

std::optional<std::string> SurfaceFile::commit()
{
    // No surface means the constructor failed, and its reason is already in m_file.
    if (!m_surface)
        return m_file.error();
    // Read before the context is destroyed, after which it cannot be.
    const cairo_status_t drawn = cairo_status(m_context);
    cairo_destroy(m_context);
    m_context = nullptr;
    // Finishing writes the document's rest through writeBytes; its status then shows any error.
    cairo_surface_finish(m_surface);
    const cairo_status_t finished = cairo_surface_status(m_surface);
    cairo_surface_destroy(m_surface);
    m_surface = nullptr;
    // A write that failed has the system's reason; Cairo's own only says that one did.
    if (!m_file.isOpen())
        return m_file.error();
    // Cairo's status names the failure only when the file itself is still fine, the drawing error
    // taking precedence.
    if (drawn != CAIRO_STATUS_SUCCESS || finished != CAIRO_STATUS_SUCCESS) {
        m_file.fail(cairo_status_to_string(drawn != CAIRO_STATUS_SUCCESS ? drawn : finished));
        return m_file.error();
    }
    // Only now is the file at the path replaced.
    if (!m_file.commit())
        return m_file.error();
    return std::nullopt;
}

}  // namespace cinequill::planner::sheet
