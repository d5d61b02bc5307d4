// mod_rand natives: ranges in either order, the whole int range, seeding.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "modules/mod_rand/mod_rand.h"

namespace {

// Calls the random natives with parameters packed into an int array and a null first argument.
// Seeding and drawing share one generator state, so each test seeds first and its draws then
// repeat from run to run.
int seed(int s) {
    int p[1] = {s};
    return modrand_rand_seed(nullptr, p);
}

int rand_between(int a, int b) {
    int p[2] = {a, b};
    return modrand_rand(nullptr, p);
}

TEST(LibRand, ReversedBoundsGiveEveryValueOfTheRange) {
    seed(1);
    std::set<int> seen;
    // With five equally likely values, 500 draws miss one of them with a chance near zero, and the
    // fixed seed keeps the outcome stable.
    for (int i = 0; i < 500; i++) {
        int v = rand_between(5, 1);
        ASSERT_GE(v, 1);
        ASSERT_LE(v, 5);
        seen.insert(v);
    }
    EXPECT_EQ(seen.size(), 5u);
    EXPECT_EQ(rand_between(7, 7), 7);
    EXPECT_EQ(rand_between(-2147483647 - 1, -2147483647 - 1), -2147483647 - 1);
}

// Wider than 2^31 values: both ends of the range are reached and the
// values stay inside it.
TEST(LibRand, WholeIntRangeReachesBothHalves) {
    seed(2);
    int low = 0, high = 0;
    for (int i = 0; i < 400; i++) {
        int v = rand_between(-2147483647 - 1, 2147483647);
        if (v < -1073741824) low++;
        if (v > 1073741824) high++;
    }
    // Each outer quarter of the range should get about 100 of the 400 draws, so 40 leaves ample
    // room for chance.
    EXPECT_GT(low, 40);
    EXPECT_GT(high, 40);

    for (int i = 0; i < 400; i++) {
        int v = rand_between(-10, 2147483647);
        ASSERT_GE(v, -10);
    }
}

TEST(LibRand, SameSeedSameSequence) {
    auto draw = [] {
        std::vector<int> v;
        for (int i = 0; i < 20; i++) v.push_back(rand_between(0, 1000000));
        return v;
    };
    seed(1234);
    std::vector<int> first = draw();
    seed(1234);
    EXPECT_EQ(draw(), first);
}

}  // namespace
