// The per-sender bucket: a burst, then one more per refill, and a Retry-After that is honest.
#include "board/http/RateLimiter.h"

#include <gtest/gtest.h>

TEST(RateLimiter, ABurstThenOneMorePerRefillWithAnHonestWait) {
    // Two requests at once, then one more for each 10000 ms. Times go in as milliseconds, while
    // the wait comes out in whole seconds.
    RateLimiter limiter(2, 10000);
    int wait = 0;
    EXPECT_TRUE(limiter.allow("a", 0, wait));
    EXPECT_TRUE(limiter.allow("a", 0, wait));
    EXPECT_FALSE(limiter.allow("a", 0, wait));
    EXPECT_EQ(wait, 10);
    // After 7500 ms three quarters of a request is earned; the missing 2500 ms round up to 3 s,
    // since 2 would be too early.
    EXPECT_FALSE(limiter.allow("a", 7500, wait));
    EXPECT_EQ(wait, 3) << "a quarter of a refill left, rounded up";
    EXPECT_TRUE(limiter.allow("b", 7500, wait)) << "senders are counted apart";
    // The refusal at 7500 cost nothing and kept the part already earned.
    EXPECT_TRUE(limiter.allow("a", 10000, wait)) << "one refilled";
    EXPECT_FALSE(limiter.allow("a", 10000, wait));
    EXPECT_TRUE(limiter.allow("a", 1000000, wait));
    EXPECT_TRUE(limiter.allow("a", 1000000, wait)) << "a long quiet time refills the whole burst";
    EXPECT_FALSE(limiter.allow("a", 1000000, wait)) << "but never more than the burst";
}
