// SPDX-License-Identifier: GPL-3.0-or-later
#include "planner/sheet/mounting_sheet.h"

#include "planner/report.h"
#include "planner/sheet/sheet_output.h"
#include "planner/sheet/sheet_pages.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <langinfo.h>
#include <locale.h>

#include <cstdint>
#include <functional>

namespace cinequill::planner {

namespace {

// The value of a glibc locale item for the category as the environment sets it, leaving the
// program's own locale untouched.
template <typename Read>
auto fromEnvironmentLocale(int categoryMask, Read read) -> decltype(read(locale_t{}))
{
    // The empty name asks for the locale the environment sets. If that cannot be made, the reader
    // gets a null locale and returns its default.
    const locale_t environment = newlocale(categoryMask, "", static_cast<locale_t>(0));
    if (!environment)
        return read(static_cast<locale_t>(0));
    const auto value = read(environment);
    // The reader returns a plain number, so nothing read from the locale is used after it is
    // freed.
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
    // Only a width of exactly 216 mm means Letter; 210 mm and every other width give A4.
    return widthMm == 216 ? PaperSize::Letter : PaperSize::A4;
}

LengthUnit localeUnits()
{
    // 1 metric, 2 US customary.
    const int system = fromEnvironmentLocale(LC_MEASUREMENT_MASK, [](locale_t locale) -> int {
        if (!locale)
            return 1;
        // The first byte of the item holds the measurement system's number.
        return static_cast<int>(*nl_langinfo_l(_NL_MEASUREMENT_MEASUREMENT, locale));
    });
    return system == 2 ? LengthUnit::Feet : LengthUnit::Metres;
}

std::optional<std::string> writeMountingSheet(const Plan& plan, const std::string& path, const SheetOptions& options,
                                              const SheetProgress& progress)
{
    if (const auto refused = validatePlan(plan))
        return "the plan is refused: " + *refused;
    const PlanReport report = computeReport(plan);
    const sheet::PageSize page = sheet::pageOf(options.paper);
    sheet::SurfaceFile out(path, sheet::SurfaceFile::Kind::Pdf, page.width, page.height);
    cairo_t* cr = out.context();
    if (!cr)
        return out.error();
    cairo_surface_t* surface = cairo_get_target(cr);
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, "Mounting sheet");
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATOR, "Cinequill 3D room planner");

    // The pages are drawn in this order, and the static_assert keeps the array and kPageCount the
    // same length.
    const std::function<void()> pages[] = {
        [&] { sheet::drawingsPage(cr, plan, report, options, page); },
        [&] { sheet::positionsPage(cr, plan, options, page); },
        [&] { sheet::checksPage(cr, plan, report, options, page); },
        [&] { sheet::bassPage(cr, plan, options, page); },
    };
    static_assert(sizeof pages / sizeof pages[0] == sheet::kPageCount);
    const int count = sheet::kPageCount;
    for (int i = 0; i < count; ++i) {
        pages[i]();
        // Each page is closed before progress is reported, so pagesDone counts finished pages,
        // from 1 up to count.
        cairo_show_page(cr);
        // Returning before commit leaves the file at the path as it was.
        if (progress && !progress(i + 1, count))
            return path + ": stopped before the sheet was complete";
    }
    return out.commit();
}

}  // namespace cinequill::planner
