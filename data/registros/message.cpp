#include "data/registros/message.hpp"

#include <array>
#include <cstdint>
#include <cstring>

#include "base/texto.hpp"
#include "data/registros/leitura_json_private.hpp"

namespace zerezi {
namespace {

using leitura::Json;

// "[" + cached texts joined with "," + "]": unchanged parts and actions cost
// nothing while a streaming answer is saved again and again.
template <typename T>
std::string listaCodificada(const std::vector<T>& itens) {
  std::string r = "[";
  for (std::size_t i = 0; i < itens.size(); ++i) {
    if (i) r += ',';
    r += itens[i].jsonCodificado();
  }
  r += ']';
  return r;
}

// The usual content, a list of text parts whose keys all hold plain strings,
// read without building a JSON tree; nullopt for anything else (another part
// type, a repeated key, a number, odd escapes), which the full parser reads.
class LeitorDeTextosSimples {
public:
  explicit LeitorDeTextosSimples(std::string_view t) : t_(t) {}

  std::optional<std::vector<ContentPart>> ler() {
    std::vector<ContentPart> partes;
    if (!simbolo('[')) return std::nullopt;
    if (simbolo(']')) return fim() ? std::optional(std::move(partes)) : std::nullopt;
    do {
      auto texto = parte();
      if (!texto) return std::nullopt;
      partes.push_back(ContentPart::text(std::move(*texto)));
    } while (simbolo(','));
    if (!simbolo(']') || !fim()) return std::nullopt;
    return partes;
  }

private:
  void espacos() {
    while (i_ < t_.size() && (t_[i_] == ' ' || t_[i_] == '\n' || t_[i_] == '\t' || t_[i_] == '\r')) ++i_;
  }
  bool simbolo(char c) {
    espacos();
    if (i_ >= t_.size() || t_[i_] != c) return false;
    ++i_;
    return true;
  }
  bool fim() {
    espacos();
    return i_ == t_.size();
  }

  // {"type":"text","text":"…", other string keys}: the text, or nullopt.
  // Up to eight keys are kept in place to find a repeated one; a part with
  // more goes to the full parser.
  std::optional<std::string> parte() {
    if (!simbolo('{')) return std::nullopt;
    std::optional<std::string> tipo, texto;
    std::array<std::string, 8> chaves;
    std::size_t vistas = 0;
    if (!simbolo('}')) {
      do {
        auto chave = cadeia();
        if (!chave || !simbolo(':') || vistas == chaves.size()) return std::nullopt;
        auto valor = cadeia();
        if (!valor) return std::nullopt;
        for (std::size_t k = 0; k < vistas; ++k)
          if (chaves[k] == *chave) return std::nullopt;
        if (*chave == "type") tipo = std::move(*valor);
        else if (*chave == "text") texto = std::move(*valor);
        chaves[vistas++] = std::move(*chave);
      } while (simbolo(','));
      if (!simbolo('}')) return std::nullopt;
    }
    if (tipo != "text") return std::nullopt;
    return texto ? std::move(*texto) : std::string();
  }

  static int hexa(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }

  static bool simples(char c) { return c != '"' && c != '\\' && static_cast<unsigned char>(c) >= 0x20; }

  // Where the run of plain bytes from `i` ends: eight at a time while none of
  // them is a quote, a backslash or a control byte, then one by one.
  std::size_t fimDosSimples(std::size_t i) const {
    constexpr std::uint64_t um = 0x0101010101010101ULL, alto = 0x8080808080808080ULL;
    auto algumZero = [](std::uint64_t v) { return (v - um) & ~v & alto; };
    while (i + 8 <= t_.size()) {
      std::uint64_t v;
      std::memcpy(&v, t_.data() + i, 8);
      if (algumZero(v ^ (um * '"')) | algumZero(v ^ (um * '\\')) | ((v - um * 0x20) & ~v & alto)) break;
      i += 8;
    }
    while (i < t_.size() && simples(t_[i])) ++i;
    return i;
  }

  std::optional<std::string> cadeia() {
    if (!simbolo('"')) return std::nullopt;
    // Most strings hold no escape: taken in one piece.
    const std::size_t comeco = i_;
    i_ = fimDosSimples(i_);
    if (i_ < t_.size() && t_[i_] == '"') {
      std::string r(t_.substr(comeco, i_ - comeco));
      ++i_;
      return r;
    }
    std::string r(t_.substr(comeco, i_ - comeco));
    while (i_ < t_.size()) {
      const std::size_t inicio = i_;
      i_ = fimDosSimples(i_);
      r.append(t_.substr(inicio, i_ - inicio));
      if (i_ >= t_.size()) return std::nullopt;
      const char c = t_[i_++];
      if (c == '"') return r;
      if (c != '\\' || i_ >= t_.size()) return std::nullopt;
      const char e = t_[i_++];
      switch (e) {
        case '"': case '\\': case '/': r += e; break;
        case 'b': r += '\b'; break;
        case 'f': r += '\f'; break;
        case 'n': r += '\n'; break;
        case 'r': r += '\r'; break;
        case 't': r += '\t'; break;
        case 'u': {
          if (i_ + 4 > t_.size()) return std::nullopt;
          unsigned cp = 0;
          for (int k = 0; k < 4; ++k) {
            int h = hexa(t_[i_++]);
            if (h < 0) return std::nullopt;
            cp = cp * 16 + static_cast<unsigned>(h);
          }
          // Surrogate pairs are left to the full parser.
          if (cp >= 0xD800 && cp <= 0xDFFF) return std::nullopt;
          if (cp < 0x80) {
            r += static_cast<char>(cp);
          } else if (cp < 0x800) {
            r += static_cast<char>(0xC0 | (cp >> 6));
            r += static_cast<char>(0x80 | (cp & 0x3F));
          } else {
            r += static_cast<char>(0xE0 | (cp >> 12));
            r += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            r += static_cast<char>(0x80 | (cp & 0x3F));
          }
          break;
        }
        default: return std::nullopt;
      }
    }
    return std::nullopt;
  }

  std::string_view t_;
  std::size_t i_ = 0;
};

// Content that is no list of objects is kept as one text part, so nothing is lost.
std::vector<ContentPart> partesLidas(std::string_view texto) {
  if (base::utf8SemReparo(texto)) {
    if (auto simples = LeitorDeTextosSimples(texto).ler()) return std::move(*simples);
  }
  auto j = leitura::decodificar(texto);
  if (j && j->is_array()) {
    try {
      std::vector<ContentPart> partes;
      partes.reserve(j->size());
      for (const auto& e : *j) {
        if (!e.is_object()) throw ErroDeRegistro("parte não é objeto");
        partes.push_back(ContentPart::fromJson(e));
      }
      return partes;
    } catch (const ErroDeRegistro&) {
    }
  }
  return {ContentPart::text(std::string(texto))};
}

template <typename T, typename Ler>
std::vector<T> listaLida(std::optional<std::string_view> texto, Ler ler) {
  if (!texto || texto->empty()) return {};
  auto j = leitura::decodificar(*texto);
  if (!j || !j->is_array()) return {};
  try {
    std::vector<T> r;
    for (const auto& e : *j) {
      if (!e.is_object()) return {};
      r.push_back(ler(e));
    }
    return r;
  } catch (const ErroDeRegistro&) {
    return {};
  }
}

std::string formaNoMapa(const Json& mapa, std::string_view chave) {
  return leitura::formaDeTexto(mapa, chave).value_or("");
}

} // namespace

AutorDaMensagem::AutorDaMensagem(ValorJson mapa) : mapa_(std::move(mapa)) {}

std::string AutorDaMensagem::id() const { return formaNoMapa(mapa_.json(), "id"); }
std::string AutorDaMensagem::sid() const { return formaNoMapa(mapa_.json(), "sid"); }
std::string AutorDaMensagem::fid() const { return formaNoMapa(mapa_.json(), "fid"); }
std::string AutorDaMensagem::nome() const { return formaNoMapa(mapa_.json(), "nome"); }
std::string AutorDaMensagem::foto() const { return formaNoMapa(mapa_.json(), "foto"); }
bool AutorDaMensagem::aviso() const { return leitura::verdadeiro(mapa_.json(), "aviso"); }

Message::Message(std::string id, std::string conversationId_, std::string role_, std::vector<ContentPart> parts_,
                 std::int64_t createdAt_, std::int64_t updatedAt_)
    : conversationId(std::move(conversationId_)), role(std::move(role_)), parts(std::move(parts_)),
      createdAt(createdAt_), updatedAt(updatedAt_), id_(std::move(id)) {}

const std::vector<std::string>& Message::colunas() {
  static const std::vector<std::string> c = {
      "id",           "conversation_id", "parent_id",     "role",       "content_json",
      "reasoning",    "status",          "model",         "error",      "tokens_in",
      "tokens_out",   "sources_json",    "acoes_json",    "execucao_json", "compacted",
      "duracao_ms",   "created_at",      "updated_at",    "sync_state"};
  return c;
}

namespace {

// Positions in Message::colunas().
enum ColunaDaMensagem : std::size_t {
  kMsgId, kMsgConversa, kMsgPai, kMsgPapel, kMsgConteudo, kMsgRaciocinio, kMsgEstado, kMsgModelo, kMsgErro,
  kMsgTokensIn, kMsgTokensOut, kMsgFontes, kMsgAcoes, kMsgExecucao, kMsgCompactada, kMsgDuracao, kMsgCriada,
  kMsgAtualizada, kMsgSincronia, kMsgTotalDeColunas
};

// One reader for both row forms; valor(k) is the value of column k.
template <typename F>
Message mensagemLida(F valor) {
  const auto& nomes = Message::colunas();
  auto texto = [&](ColunaDaMensagem k) { return textoDoValor(valor(k), nomes[k]); };
  auto inteiro = [&](ColunaDaMensagem k) { return inteiroDoValor(valor(k), nomes[k]); };
  auto vista = [&](ColunaDaMensagem k) { return vistaDoValor(valor(k), nomes[k]); };
  const std::string_view conteudo = vista(kMsgConteudo).value_or("[]");
  auto id = texto(kMsgId);
  auto conversa = texto(kMsgConversa);
  if (!id) throw ErroDeRegistro("mensagem sem id");
  if (!conversa) throw ErroDeRegistro("mensagem sem conversation_id");

  Message m(std::move(*id), std::move(*conversa), texto(kMsgPapel).value_or("user"), partesLidas(conteudo),
            inteiro(kMsgCriada).value_or(0), inteiro(kMsgAtualizada).value_or(0));
  m.parentId = texto(kMsgPai);
  m.error = texto(kMsgErro);
  m.reasoning = texto(kMsgRaciocinio).value_or("");
  m.status = texto(kMsgEstado).value_or("completed");
  m.model = texto(kMsgModelo).value_or("");
  m.syncState = texto(kMsgSincronia).value_or("local");
  m.tokensIn = inteiro(kMsgTokensIn);
  m.tokensOut = inteiro(kMsgTokensOut);
  m.duracaoMs = numeroInteiroDoValor(valor(kMsgDuracao), nomes[kMsgDuracao]);
  m.compacted = booleanoDoValor(valor(kMsgCompactada), nomes[kMsgCompactada], false);
  m.sources = listaLida<WebSource>(vista(kMsgFontes), WebSource::fromJson);
  m.acoes = protegerAcoesDaIa(listaLida<AcaoDaIa>(vista(kMsgAcoes), AcaoDaIa::fromJson));
  m.execucao = ExecucaoDaTarefa::fromJson(texto(kMsgExecucao));
  return m;
}

} // namespace

Message Message::fromRow(const Linha& l) {
  const auto& nomes = colunas();
  return mensagemLida([&](ColunaDaMensagem k) { return vistaDe(valorDaColuna(l, nomes[k])); });
}

Message Message::fromValores(std::span<const VistaDeValor> valores) {
  if (valores.size() != kMsgTotalDeColunas) throw ErroDeRegistro("mensagem com colunas a menos");
  return mensagemLida([&](ColunaDaMensagem k) -> const VistaDeValor& { return valores[k]; });
}

Linha Message::toRow() const {
  ValorDeLinha fontes;
  if (!sources.empty()) {
    Json lista = Json::array();
    for (const auto& s : sources) lista.push_back(s.toJson());
    fontes = leitura::codificar(lista);
  }
  ValorDeLinha acoesJson;
  if (!acoes.empty()) acoesJson = listaCodificada(acoes);
  ValorDeLinha execucaoJson;
  if (execucao) execucaoJson = leitura::codificar(execucao->toJson());

  return Linha{
      {"id", id_},
      {"conversation_id", conversationId},
      {"parent_id", valorDeLinha(parentId)},
      {"role", role},
      {"content_json", listaCodificada(parts)},
      {"reasoning", reasoning},
      {"status", status},
      {"model", model},
      {"error", valorDeLinha(error)},
      {"tokens_in", valorDeLinha(tokensIn)},
      {"tokens_out", valorDeLinha(tokensOut)},
      {"sources_json", std::move(fontes)},
      {"acoes_json", std::move(acoesJson)},
      {"execucao_json", std::move(execucaoJson)},
      {"compacted", valorDeBooleano(compacted)},
      {"duracao_ms", valorDeLinha(duracaoMs)},
      {"created_at", createdAt},
      {"updated_at", updatedAt},
      {"sync_state", syncState},
  };
}

std::string Message::text() const {
  std::string r;
  bool primeiro = true;
  for (const auto& p : parts) {
    if (p.type() != "text") continue;
    if (!primeiro) r += '\n';
    primeiro = false;
    r += p.text().value_or("");
  }
  return base::aparar(r);
}

std::vector<ContentPart> Message::images() const {
  std::vector<ContentPart> r;
  for (const auto& p : parts) {
    if (p.type() == "image") r.push_back(p);
  }
  return r;
}

std::vector<ContentPart> Message::docs() const {
  std::vector<ContentPart> r;
  for (const auto& p : parts) {
    if (p.type() == "doc") r.push_back(p);
  }
  return r;
}

std::optional<std::int64_t> Message::tokensContexto() const {
  for (const auto& p : parts) {
    if (p.type() == "uso_contexto" && p.tamanho() && *p.tamanho() >= 0) return p.tamanho();
  }
  if (acoes.empty()) return tokensIn;
  return std::nullopt;
}

void Message::registrarTokensContexto(std::optional<std::int64_t> tokens) {
  std::vector<ContentPart> novas;
  for (const auto& p : parts) {
    if (p.type() != "uso_contexto") novas.push_back(p);
  }
  if (tokens && *tokens >= 0) novas.push_back(ContentPart::metadado("", "uso_contexto", tokens));
  parts = std::move(novas);
}

void Message::definirAutor(const nlohmann::ordered_json& mapa) {
  std::vector<ContentPart> novas;
  for (const auto& p : parts) {
    if (p.type() != "autor") novas.push_back(p);
  }
  novas.push_back(ContentPart::metadado(leitura::codificar(mapa), "autor"));
  parts = std::move(novas);
}

std::optional<AutorDaMensagem> Message::autor() const {
  for (const auto& p : parts) {
    if (p.type() != "autor") continue;
    auto j = leitura::decodificar(p.text().value_or("{}"));
    if (!j || !j->is_object()) return std::nullopt;
    return AutorDaMensagem(ValorJson(std::move(*j)));
  }
  return std::nullopt;
}

std::string Message::avaliacaoResposta() const {
  for (const auto& p : parts) {
    if (p.type() != "response_feedback") continue;
    const std::string texto = p.text().value_or("");
    std::optional<Json> objeto;
    if (base::aparar(texto).starts_with("{")) {
      objeto = leitura::decodificar(texto);
      if (!objeto || !objeto->is_object()) continue;
    } else {
      objeto = Json{{"rating", texto}};
    }
    std::string nota = formaNoMapa(*objeto, "rating");
    if (nota == "up" || nota == "down") return nota;
  }
  return {};
}

std::string Message::motivoAvaliacaoResposta() const {
  for (const auto& p : parts) {
    if (p.type() != "response_feedback") continue;
    auto j = leitura::decodificar(p.text().value_or("{}"));
    if (!j || !j->is_object()) return {};
    return formaNoMapa(*j, "reason");
  }
  return {};
}

} // namespace zerezi
