// RankIndex against the database's own count: every player's rank the same both ways, ties
// included, and again after the board changes.
#include "board/http/RankIndex.h"
#include "board/store/SqliteStore.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

// Each test gets a database of its own in a new temporary folder, so ranks depend only on what
// that test fills in.
class RankIndexTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "kavoryn-rank-XXXXXX").string();
        folder = mkdtemp(pattern.data());
        std::string error;
        store = SqliteStore::open((folder / "board.sqlite").string(), error);
        ASSERT_TRUE(store) << error;
    }
    // The database is closed before its folder is deleted.
    void TearDown() override {
        store.reset();
        std::filesystem::remove_all(folder);
    }
    // Times run 1000, 1001 and so on in list order, so among equal scores the one listed first is
    // the earliest. A second call starts at 1000 again.
    void fill(const std::vector<std::pair<std::string, std::uint32_t>>& scores) {
        std::vector<EntryRecord> entries;
        for (const auto& [name, score] : scores) {
            EntryRecord e;
            e.name = name;
            e.score = score;
            e.submitted = 1000 + static_cast<std::int64_t>(entries.size());
            entries.push_back(e);
        }
        store->insertVerified(entries);
    }
    // Every best ranked by the index and by the database's count.
    void expectSameRanks(RankIndex& index) {
        const std::vector<BoardKey> order = store->boardOrder(0);
        // With an empty order the loop would compare nothing and the test would pass without
        // having checked a rank.
        ASSERT_FALSE(order.empty());
        for (const BoardKey& key : order) {
            const std::optional<EntryRecord> e = store->entry(key.replayId);
            ASSERT_TRUE(e);
            const std::optional<PlayerRecord> p = store->findPlayer(e->name);
            SCOPED_TRACE(e->name + " " + std::to_string(key.score));
            // The store's mode 0 is the index's Mode::Evolved. The board's version is read afresh
            // for each query, so the index is always asked about the board as it now stands.
            EXPECT_EQ(index.rank(Mode::Evolved, key, store->boardVersion(0)), store->rankOfBest(0, p->id));
        }
    }
    std::filesystem::path folder;
    std::unique_ptr<SqliteStore> store;
};

} // namespace

TEST_F(RankIndexTest, AgreesWithTheDatabasesCountTiesIncluded) {
    fill({{"a", 50}, {"b", 70}, {"c", 50}, {"d", 10}, {"e", 70}, {"f", 50}});
    RankIndex index(*store);
    expectSameRanks(index);
    // The order is b 70, e 70, a 50, c 50, f 50, d 10. Position 2, counted from zero, is a's 50
    // with two scores ahead of it, hence rank 3.
    BoardKey firstFifty = store->boardOrder(0)[2];
    EXPECT_EQ(firstFifty.score, 50u);
    EXPECT_EQ(index.rank(Mode::Evolved, firstFifty, store->boardVersion(0)), 3)
        << "70, 70, then the earliest 50";
}

TEST_F(RankIndexTest, FollowsTheBoardWhenItChanges) {
    fill({{"a", 50}, {"b", 70}});
    // The same index must be asked before and after the change; one built afterwards could not
    // show that old ranks are dropped.
    RankIndex index(*store);
    expectSameRanks(index);
    fill({{"a", 90}, {"c", 60}}); // a moves up past b; c lands between
    expectSameRanks(index);
    // Four entries but three players: a's 90 replaces its 50 as its best, leaving a 90, b 70, c
    // 60.
    EXPECT_EQ(store->boardOrder(0).size(), 3u);
}
