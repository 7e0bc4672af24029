// SPDX-License-Identifier: GPL-3.0-or-later
//
// Switches the process to German number formatting (decimal comma) for one scope: the C
// library's locale, as QCoreApplication sets it from LC_ALL or LANG, and Qt's default locale.
// The locale must be installed; scripts/services/05-locales.sh generates it.
//
//   korvana::testing::GermanLocale german;
//   ASSERT_TRUE(german.ok()) << german.missing();
#pragma once

#include <QLocale>

#include <clocale>
#include <string>

namespace korvana::testing {

class GermanLocale {
public:
    static constexpr const char* kName = "de_DE.UTF-8";

    GermanLocale()
        : m_previous(std::setlocale(LC_ALL, nullptr))
        , m_ok(std::setlocale(LC_ALL, kName) != nullptr)
    {
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    }
    ~GermanLocale()
    {
        std::setlocale(LC_ALL, m_previous.c_str());
        QLocale::setDefault(m_previousQt);
    }
    GermanLocale(const GermanLocale&) = delete;
    GermanLocale& operator=(const GermanLocale&) = delete;

    bool ok() const { return m_ok; }
    std::string missing() const
    {
        return std::string("the ") + kName + " locale is not installed (localedef -i de_DE -f UTF-8 " + kName + ")";
    }

private:
    std::string m_previous;
    QLocale m_previousQt;
    bool m_ok;
};

}  // namespace korvana::testing
