#pragma once
// The short note on where the person's data lives.
#include <string>

namespace zerezi {

struct Privacidade {
  // Translated; `comConta`: an account is signed in.
  static std::string curta(bool comConta);
};

} // namespace zerezi
