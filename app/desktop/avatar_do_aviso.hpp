#pragma once
// The sender of a notice and its round 128 × 128 picture, drawn once per
// distinct appearance and kept as a PNG file for the desktop to show.
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "base/tarefa.hpp"

namespace zerezi {

// A glyph drawn in place of a photo.
struct IconeDoAviso {
  char32_t codigo = 0;
  std::string familia;
  std::string pacote; // the font package the family comes from, or empty
};

// The person, provider or companion a notice comes from.
struct RemetenteDoAviso {
  std::string nome;
  std::string chave; // identity: the fallback colour and the picture's cache key
  std::optional<std::string> foto; // the photo's bytes
  std::string selo; // a badge at the lower right; empty: none
  std::optional<std::string> retrato; // an application asset, "assets/…"
  std::function<base::Tarefa<std::optional<std::string>>()> carregarFoto;
  std::optional<IconeDoAviso> icone;
  std::optional<std::uint32_t> cor; // ARGB
};

// The sender's picture could not be kept because the account changed.
class ContaAlterada : public std::runtime_error {
public:
  ContaAlterada() : std::runtime_error("conta alterada") {}
};

class AvataresDosAvisos {
public:
  static AvataresDosAvisos& instance();

  // The path of the sender's PNG file. Raises ContaAlterada when limpar()
  // ran meanwhile, std::runtime_error when the file cannot be written.
  base::Tarefa<std::string> preparar(RemetenteDoAviso remetente);
  // The PNG bytes of the 128 × 128 picture.
  static base::Tarefa<std::string> renderizar(RemetenteDoAviso remetente);
  // Forgets every picture and deletes their folder.
  base::Tarefa<void> limpar();

  static std::string chaveDoRemetente(const RemetenteDoAviso& remetente);
  // The folder the pictures are in now; empty before the first.
  const std::string& pasta() const { return pasta_; }

private:
  struct Desenho;
  base::Tarefa<std::string> _desenhar(std::string chave, RemetenteDoAviso remetente, std::shared_ptr<Desenho> d);

  std::uint64_t geracao_ = 0;
  std::string pasta_;
  std::list<std::pair<std::string, std::string>> prontas_; // key → path, oldest first
  std::map<std::string, std::shared_ptr<Desenho>> emCurso_;
};

} // namespace zerezi
