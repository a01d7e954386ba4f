/*
 * Checks that each result code holds a known category in its low 16 bits and a place of its own in
 * its high 16 bits.
 */
#include <set>

#include <gtest/gtest.h>

#include "base/result_codes.h"

namespace {

TEST(ResultCodes, EveryCodeHasACategoryAndIsUnique) {
    std::set<uint32_t> seen;
    std::set<uint32_t> places;
    for (uint32_t value : tamo::kAllResultCodes) {
        const uint32_t category = value & 0xFFFFu;
        EXPECT_TRUE(category == 0xB001u || category == 0xB002u) << std::hex << value;
        EXPECT_TRUE(seen.insert(value).second) << "duplicate code " << std::hex << value;
        EXPECT_TRUE(places.insert(value >> 16).second) << "duplicate place " << (value >> 16);
    }
}

TEST(ResultCodes, KnownValuesAreExact) {
    EXPECT_EQ(tamo::code::kBkPathNull, (139u << 16) | 0xB002u);
    EXPECT_EQ(tamo::code::kLoopWriteFrame, (1032u << 16) | 0xB001u);
    // The same layout written whole: 0x02A8 is place 680, and 0xB001 is the category.
    EXPECT_EQ(tamo::code::kOutNoBackground, 0x02A8B001u);
}

}  // namespace
