#include "data/registros/memoria.hpp"

#include "base/texto.hpp"

namespace zerezi {
namespace {

// Decodes one code point of valid UTF-8 and moves `i` past it.
char32_t proximo(std::string_view s, std::size_t& i) {
  auto b = static_cast<unsigned char>(s[i++]);
  if (b < 0x80) return b;
  int seguintes = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : 1;
  char32_t cp = b & (0x3F >> seguintes);
  for (int k = 0; k < seguintes && i < s.size(); ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
  return cp;
}

char32_t minuscula(char32_t c) {
  if (c >= 'A' && c <= 'Z') return c + 0x20;
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 0x20; // Latin-1 capitals
  if (c == 0x212A) return 'k';                             // Kelvin sign
  if (c == 0x0130) return 'i';                             // dotted capital I; its dot is dropped anyway
  return c;
}

bool mantida(char32_t c) {
  if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ' ') return true;
  switch (c) {
  case U'á': case U'à': case U'â': case U'ã': case U'é': case U'ê': case U'í':
  case U'ó': case U'ô': case U'õ': case U'ú': case U'ç':
    return true;
  default:
    return false;
  }
}

void anexar(std::string& r, char32_t c) {
  if (c < 0x80) {
    r += static_cast<char>(c);
  } else {
    // Every kept non-ASCII letter lies in U+00C0..U+00FF.
    r += static_cast<char>(0xC0 | (c >> 6));
    r += static_cast<char>(0x80 | (c & 0x3F));
  }
}

} // namespace

Memoria::Memoria(std::string id, std::string texto_) : texto(std::move(texto_)), id_(std::move(id)) {}

const std::vector<std::string>& Memoria::colunas() {
  static const std::vector<std::string> c = {"id",         "texto",      "remote_id",       "origem",
                                             "ativa",      "automatica", "remote_revision", "sync_state",
                                             "conta",      "created_at", "updated_at"};
  return c;
}

Memoria Memoria::fromRow(const Linha& l) {
  auto id = textoDaColuna(l, "id");
  if (!id) throw ErroDeRegistro("memória sem id");
  Memoria m(*id, textoDaColuna(l, "texto").value_or(""));
  m.origem = textoDaColuna(l, "origem").value_or("");
  m.syncState = textoDaColuna(l, "sync_state").value_or("local");
  m.conta = textoDaColuna(l, "conta").value_or("");
  m.remoteId = textoDaColuna(l, "remote_id");
  m.ativa = booleanoDaColuna(l, "ativa", true);
  m.automatica = booleanoDaColuna(l, "automatica", true);
  m.remoteRevision = numeroInteiroDaColuna(l, "remote_revision").value_or(0);
  m.createdAt = inteiroDaColuna(l, "created_at").value_or(0);
  m.updatedAt = inteiroDaColuna(l, "updated_at").value_or(0);
  return m;
}

Linha Memoria::toRow() const {
  return Linha{
      {"id", id_},
      {"texto", texto},
      {"remote_id", valorDeLinha(remoteId)},
      {"origem", origem},
      {"ativa", valorDeBooleano(ativa)},
      {"automatica", valorDeBooleano(automatica)},
      {"remote_revision", remoteRevision},
      {"sync_state", syncState},
      {"conta", conta},
      {"created_at", createdAt},
      {"updated_at", updatedAt},
  };
}

std::string Memoria::chave() const {
  const std::string valido = base::utf8Leniente(texto);
  std::string r;
  bool espacoPendente = false;
  for (std::size_t i = 0; i < valido.size();) {
    char32_t c = minuscula(proximo(valido, i));
    if (!mantida(c)) continue;
    if (c == ' ') {
      espacoPendente = true;
      continue;
    }
    if (espacoPendente && !r.empty()) r += ' ';
    espacoPendente = false;
    anexar(r, c);
  }
  return r;
}

} // namespace zerezi
