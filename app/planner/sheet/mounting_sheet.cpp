// SPDX-License-Identifier: GPL-3.0-or-later
#include "planner/sheet/mounting_sheet.h"

#include "planner/report.h"
#include "planner/sheet/sheet_pages.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <langinfo.h>
#include <locale.h>

#include <cstdint>

namespace cinequill::planner {

namespace {

// Paper sizes in PDF points.
constexpr sheet::PageSize kA4{595.2756, 841.8898};
constexpr sheet::PageSize kLetter{612, 792};

// The value of a glibc locale item for the category as the environment sets it, leaving the
// program's own locale untouched.
template <typename Read>
auto fromEnvironmentLocale(int categoryMask, Read read) -> decltype(read(locale_t{}))
{
    const locale_t environment = newlocale(categoryMask, "", static_cast<locale_t>(0));
    if (!environment)
        return read(static_cast<locale_t>(0));
    const auto value = read(environment);
    freelocale(environment);
    return value;
}

}  // namespace

PaperSize localePaper()
{
    // Letter is 216 mm wide; A4 210 mm.
    const long widthMm = fromEnvironmentLocale(LC_PAPER_MASK, [](locale_t locale) -> long {
        if (!locale)
            return 210;
        // glibc hands the number out in the pointer's low 32 bits.
        return static_cast<long>(static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(nl_langinfo_l(_NL_PAPER_WIDTH, locale))));
    });
    return widthMm == 216 ? PaperSize::Letter : PaperSize::A4;
}

LengthUnit localeUnits()
{
    // 1 metric, 2 US customary.
    const int system = fromEnvironmentLocale(LC_MEASUREMENT_MASK, [](locale_t locale) -> int {
        if (!locale)
            return 1;
        return static_cast<int>(*nl_langinfo_l(_NL_MEASUREMENT_MEASUREMENT, locale));
    });
    return system == 2 ? LengthUnit::Feet : LengthUnit::Metres;
}

std::optional<std::string> writeMountingSheet(const Plan& plan, const std::string& path, const SheetOptions& options)
{
    const sheet::PageSize page = options.paper == PaperSize::A4 ? kA4 : kLetter;
    cairo_surface_t* surface = cairo_pdf_surface_create(path.c_str(), page.width, page.height);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        const std::string why = cairo_status_to_string(cairo_surface_status(surface));
        cairo_surface_destroy(surface);
        return "cannot write the sheet: " + why;
    }
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, "Mounting sheet");
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATOR, "Cinequill 3D room planner");
    cairo_t* cr = cairo_create(surface);

    const PlanReport report = computeReport(plan);
    sheet::drawingsPage(cr, plan, report, options, page);
    cairo_show_page(cr);
    sheet::positionsPage(cr, plan, options, page);
    cairo_show_page(cr);
    sheet::checksPage(cr, plan, report, page);
    cairo_show_page(cr);

    const cairo_status_t drawn = cairo_status(cr);
    cairo_destroy(cr);
    cairo_surface_finish(surface);
    const cairo_status_t finished = cairo_surface_status(surface);
    cairo_surface_destroy(surface);
    if (drawn != CAIRO_STATUS_SUCCESS)
        return std::string("cannot draw the sheet: ") + cairo_status_to_string(drawn);
    if (finished != CAIRO_STATUS_SUCCESS)
        return std::string("cannot write the sheet: ") + cairo_status_to_string(finished);
    return std::nullopt;
}

}  // namespace cinequill::planner
