#pragma once
// Whether each collapsible card of a message was left open, under keys such
// as "<message id>#arquivos", in memory for the life of the process. The
// oldest key is forgotten once more than kMaximo are held.
#include <cstddef>
#include <list>
#include <string>
#include <unordered_map>

namespace zerezi {

class EstadoDasSanfonas {
public:
  static constexpr std::size_t kMaximo = 4000;

  // The one the cards of every window share.
  static EstadoDasSanfonas& instance();

  // The remembered state, or `padrao` when none is or the key is empty.
  bool aberta(const std::string& chave, bool padrao) const;
  // Remembers under a non-empty key, which becomes the newest.
  void definir(const std::string& chave, bool aberta);

  std::size_t tamanho() const { return valores_.size(); }
  void limpar();

private:
  struct Valor {
    bool aberta = false;
    std::list<std::string>::iterator lugar;
  };
  std::list<std::string> ordem_; // oldest first
  std::unordered_map<std::string, Valor> valores_;
};

} // namespace zerezi
