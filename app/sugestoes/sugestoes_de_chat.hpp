#pragma once
// Chats the model proposed during a conversation, shown there as invitations
// until opened or dismissed. Kept in memory only.
#include <map>
#include <string>
#include <vector>

#include "base/ouvivel.hpp"

namespace zerezi {

struct SugestaoDeChat {
  std::string id;     // "sug-" and the microseconds at creation
  std::string origem; // the conversation where it was proposed
  std::string titulo;
  std::string texto;  // the prompt that starts the new chat
  std::string motivo;
  std::string projeto; // empty for none

  // A new suggestion with a fresh id.
  static SugestaoDeChat nova(std::string origem, std::string titulo, std::string texto, std::string motivo = "",
                             std::string projeto = "");

  friend bool operator==(const SugestaoDeChat&, const SugestaoDeChat&) = default;
};

class SugestoesDeChat : public base::Ouvivel {
public:
  static constexpr std::size_t kMaximoPorConversa = 3;

  static SugestoesDeChat& instance();

  // One with the same title (trimmed, any case) is replaced in place; else it
  // is appended and the oldest beyond the limit goes.
  SugestaoDeChat registrar(SugestaoDeChat sugestao);
  // Oldest first; a copy.
  std::vector<SugestaoDeChat> de(const std::string& origem = "") const;
  void dispensar(const std::string& id);

private:
  std::map<std::string, std::vector<SugestaoDeChat>> porOrigem_;
};

// The model's invitations (sugerir_novo_chat) become these cards.
void ligarConvitesDasFerramentas();

} // namespace zerezi
