#include "transfer/PriceFiles.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {

// The language of a price file comes from its first line only.
TEST(PriceFiles, LanguageFromTheFirstLine)
{
    struct Case {
        QByteArray content;
        QString language;
    };
    const Case cases[] = {
        {"LANG:en\r\nREF;PRIX\r\n", "EN"},
        {"lang:De;version 3\n", "DE"},
        {"FR;Tarif 2005\r\n", "FR"},
        {"x\n", "X"},
        {"", ""},
        {"\r\nLANG:EN\r\n", ""},
    };
    const QString path = testsupport::Home() + "prix.txt";
    for (const Case& c : cases) {
        testsupport::WriteFile(path, c.content);
        EXPECT_EQ(transfer::ReadPriceFileLanguage(path), c.language) << c.content.constData();
    }
    EXPECT_EQ(transfer::ReadPriceFileLanguage(testsupport::Home() + "absent.txt"), "");
}

} // namespace
