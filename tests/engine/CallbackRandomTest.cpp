/*
 * Checks comparing, combining and removing callbacks, and the ranges and repeatability of random
 * numbers. A callback is a list of member functions with their receivers, so two are equal when
 * the lists match.
 */
#include <gtest/gtest.h>

#include "engine/Callback.h"
#include "engine/Random.h"

using namespace engine;

namespace {
struct Counter {
    int a = 0, b = 0;
    void A() { ++a; }
    void B() { ++b; }
};
}  // namespace

TEST(Callback, EqualWhenSameOperationsOnSameReceivers) {
    Counter x, y;
    const Callback xa = Callback::Of<&Counter::A>(&x);
    EXPECT_EQ(xa, Callback::Of<&Counter::A>(&x));
    EXPECT_FALSE(xa == Callback::Of<&Counter::B>(&x));
    EXPECT_FALSE(xa == Callback::Of<&Counter::A>(&y));
    const Callback both = xa.Combine(Callback::Of<&Counter::B>(&y));
    EXPECT_EQ(both, Callback::Of<&Counter::A>(&x).Combine(Callback::Of<&Counter::B>(&y)));
    both();
    EXPECT_EQ(x.a, 1);
    EXPECT_EQ(y.b, 1);
}

TEST(Callback, RemoveTakesOutTheLastOccurrenceOnly) {
    Counter x;
    const Callback a = Callback::Of<&Counter::A>(&x);
    const Callback b = Callback::Of<&Counter::B>(&x);
    const Callback abA = a.Combine(b).Combine(a);
    EXPECT_EQ(abA.Remove(a), a.Combine(b));
    // Removal looks for the whole sequence: in A, B, A the pair A, B stands at the front, and the
    // last A remains.
    EXPECT_EQ(abA.Remove(a.Combine(b)), a);
    EXPECT_EQ(a.Remove(b), a);  // nothing to remove
    EXPECT_TRUE(a.Remove(a).IsEmpty());
}

TEST(Random, RangesAndSeeds) {
    Random r(42), s(42);
    bool sawMin = false, sawTop = false;
    for (int i = 0; i < 2000; ++i) {
        const int v = r.Range(0, 3);
        ASSERT_EQ(v, s.Range(0, 3));  // same seed, same sequence
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 3);  // the upper end is excluded
        sawMin |= v == 0;
        sawTop |= v == 2;
        const float f = r.Range(0.75f, 1.5f);
        // Drawn and dropped so that both generators have made the same draws when the next whole
        // numbers are compared.
        s.Range(0.75f, 1.5f);
        ASSERT_GE(f, 0.75f);
        ASSERT_LE(f, 1.5f);
    }
    EXPECT_TRUE(sawMin && sawTop);
    // Equal bounds return the bound itself, although the upper end is otherwise excluded.
    EXPECT_EQ(r.Range(5, 5), 5);
    EXPECT_EQ(r.Range(2.f, 2.f), 2.f);
}
