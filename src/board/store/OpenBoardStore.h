// openBoardStore: the one place a --db argument becomes a store, so the board, its tests and its
// benchmark all read it alike.
#pragma once

#include "board/store/BoardStore.h"

#include <memory>
#include <string>

// A postgresql:// (or postgres://) URL opens PostgreSQL; anything else is a SQLite file path.
// Null with a one-line reason when it cannot be opened.
std::unique_ptr<BoardStore> openBoardStore(const std::string& where, std::string& error);
