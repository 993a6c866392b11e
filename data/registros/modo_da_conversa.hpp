#pragma once
// How a conversation works: in ZU mode (the maker's service, with its own
// tools) and whether it is a code conversation.

namespace zerezi {

struct ModoDaConversa {
  bool zu = false;
  bool codigo = false;
};

} // namespace zerezi
