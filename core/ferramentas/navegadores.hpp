#pragma once
// The in-app browsers, one per conversation.
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "base/tarefa.hpp"

namespace zerezi {

class NavegadorDoApp {
public:
  explicit NavegadorDoApp(std::string conversaId) : conversaId_(std::move(conversaId)) {}
  const std::string& conversaId() const { return conversaId_; }
  // The active tab's text; none while the in-app browser has no pages.
  base::Tarefa<std::optional<std::string>> conteudoDaAbaAtiva();

private:
  std::string conversaId_;
};

class Navegadores {
public:
  // The browser of a conversation (none: the blank chat), created on first use.
  static NavegadorDoApp& de(const std::optional<std::string>& conversaId);
};

} // namespace zerezi
